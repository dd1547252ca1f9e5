#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gx::cli {

/// Reads a whole decimal number: digits only (a leading '-' where the type allows it), nothing
/// before or after, within the type's range and [min, max]. Nothing when it does not read so.
std::optional<long long> readNumber(std::string_view text, long long min, long long max);

/// The one command-line parser of the project's tools. Each option is declared with the variable
/// it fills and how its value is checked; parse() reads the arguments in one go.
///
/// Every bad argument (an unknown flag, an option given twice, a missing value, a non-number, a
/// number out of range, a missing or unreadable file, a missing or extra positional argument) gives
/// one line on the error stream, "<tool>: <what is wrong> (see --help)", and status 2. --help
/// prints the usage and gives status 0.
class CommandLine {
public:
    /// `usage` is printed for --help as it stands.
    CommandLine(std::string tool, std::string usage);

    /// --name, no value: sets `target` to true.
    CommandLine& flag(const std::string& name, bool& target);
    /// --name VALUE, any text.
    CommandLine& text(const std::string& name, std::string& target);
    /// --name FILE: a file that exists and can be read.
    CommandLine& readableFile(const std::string& name, std::string& target);
    /// --name N, a whole number within [min, max].
    CommandLine& number(const std::string& name, long long& target, long long min, long long max);
    CommandLine& number(const std::string& name, int& target, int min, int max);
    CommandLine& number(const std::string& name, std::uint32_t& target);
    /// --name VALUE, one of the given words.
    CommandLine& oneOf(const std::string& name, std::string& target,
                       std::vector<std::string> choices);
    /// The option must be given.
    CommandLine& required(const std::string& name);

    /// The next positional argument, in the order declared; `needed` positionals come first.
    CommandLine& positional(const std::string& name, std::string& target, bool needed = true);
    CommandLine& positional(const std::string& name, int& target, int min, int max,
                            bool needed = true);

    /// Reads the arguments into the declared variables. Nothing when the tool should go on;
    /// otherwise the status it should exit with at once (0 after --help, 2 after a bad
    /// argument, whose line has been printed).
    std::optional<int> parse(int argc, const char* const* argv);

    /// The line a tool prints for a bad combination it checks itself; returns 2.
    int fail(const std::string& what) const;

private:
    struct Option {
        std::string name;
        bool takesValue;
        /// Reads the value into the target; an error message when it does not fit.
        std::function<std::optional<std::string>(const std::string& value)> read;
        bool needed = false;
        bool seen = false;
    };
    struct Positional {
        std::string name;
        std::function<std::optional<std::string>(const std::string& value)> read;
        bool needed;
    };

    Option& add(const std::string& name, bool takesValue,
                std::function<std::optional<std::string>(const std::string&)> read);

    std::string tool;
    std::string usage;
    std::vector<Option> options;
    std::vector<Positional> positionals;
};

} // namespace gx::cli
