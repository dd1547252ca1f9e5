/*
 * Turns a tool's argument list into values in the caller's own variables. Each declaring method
 * stores a reader closure that captures its target by reference, so those variables must still
 * exist when parsing runs. Parsing walks the arguments once from left to right, hands each value
 * to its reader, and then checks that everything needed was given. A reader answers with an error
 * text, or with nothing on success, and the first error ends the run. Targets filled before that
 * error keep their new values.
 */
#include "cli/CommandLine.hpp"

#include "cli/Quote.hpp"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace gx::cli {

namespace {

// Bounds and escapes the text through printable(), so a long or binary argument still gives a
// one-line message.
std::string quoted(const std::string& text) {
    return "'" + printable(text) + "'";
}

// Shared by all the number readers. The target is written only once the value has passed, so a
// refused one leaves it as it was.
std::optional<std::string> readNumberInto(const std::string& value, long long min, long long max,
                                          long long& target) {
    if (const auto number = readNumber(value, min, max)) {
        target = *number;
        return std::nullopt;
    }
    return quoted(value) + " is not a whole number from " + std::to_string(min) + " to " +
           std::to_string(max);
}

} // namespace

std::optional<long long> readNumber(std::string_view text, long long min, long long max) {
    long long value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no leading space and takes no '+', so " 5" and "+5" both fail here. For
    // "12x" it succeeds but stops at the 'x', which the comparison of stop with end catches. A
    // number too large for long long comes back as an error, not as a wrapped value.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < min || value > max)
        return std::nullopt;
    return value;
}

CommandLine::CommandLine(std::string toolName, std::string usageText)
    : tool(std::move(toolName)), usage(std::move(usageText)) {}

// The reference returned points into the vector, so the next declaration may invalidate it. The
// dashes are stored with the name, which lets parse() compare whole arguments.
CommandLine::Option&
CommandLine::add(const std::string& name, bool takesValue,
                 std::function<std::optional<std::string>(const std::string&)> read) {
    options.push_back({"--" + name, takesValue, std::move(read)});
    return options.back();
}

CommandLine& CommandLine::flag(const std::string& name, bool& target) {
    add(name, false, [&target](const std::string&) -> std::optional<std::string> {
        target = true;
        return std::nullopt;
    });
    return *this;
}

CommandLine& CommandLine::text(const std::string& name, std::string& target) {
    add(name, true, [&target](const std::string& value) -> std::optional<std::string> {
        target = value;
        return std::nullopt;
    });
    return *this;
}

CommandLine& CommandLine::readableFile(const std::string& name, std::string& target) {
    add(name, true, [&target](const std::string& value) -> std::optional<std::string> {
        std::error_code error;
        // The error_code overload reports a missing path as false instead of throwing. This test
        // comes before the open because opening a FIFO could block. Only the path is stored, so
        // the tool opens the file again itself.
        if (!std::filesystem::is_regular_file(value, error))
            return quoted(value) + " is not a file";
        if (!std::ifstream(value))
            return quoted(value) + " cannot be read";
        target = value;
        return std::nullopt;
    });
    return *this;
}

CommandLine& CommandLine::number(const std::string& name, long long& target, long long min,
                                 long long max) {
    add(name, true, [&target, min, max](const std::string& value) {
        return readNumberInto(value, min, max, target);
    });
    return *this;
}

CommandLine& CommandLine::number(const std::string& name, int& target, int min, int max) {
    add(name, true, [&target, min, max](const std::string& value) {
        // The value is read as long long and narrowed only after the range check, so the cast
        // cannot lose anything.
        long long read = 0;
        auto error = readNumberInto(value, min, max, read);
        if (!error)
            target = static_cast<int>(read);
        return error;
    });
    return *this;
}

CommandLine& CommandLine::number(const std::string& name, std::uint32_t& target) {
    add(name, true, [&target](const std::string& value) {
        long long read = 0;
        // With this upper bound 4294967295 is accepted and 4294967296 is refused before the cast.
        auto error = readNumberInto(value, 0, std::numeric_limits<std::uint32_t>::max(), read);
        if (!error)
            target = static_cast<std::uint32_t>(read);
        return error;
    });
    return *this;
}

CommandLine& CommandLine::oneOf(const std::string& name, std::string& target,
                                std::vector<std::string> choices) {
    add(name, true,
        [&target,
         choices = std::move(choices)](const std::string& value) -> std::optional<std::string> {
            // The match is exact, including case.
            for (const std::string& choice : choices)
                if (value == choice) {
                    target = value;
                    return std::nullopt;
                }
            std::string all;
            for (const std::string& choice : choices)
                all += (all.empty() ? "" : ", ") + choice;
            return quoted(value) + " is not one of " + all;
        });
    return *this;
}

// Works only on options already declared, so it must follow the declaration. A name that matches
// none changes nothing.
CommandLine& CommandLine::required(const std::string& name) {
    for (Option& option : options)
        if (option.name == "--" + name)
            option.needed = true;
    return *this;
}

CommandLine& CommandLine::positional(const std::string& name, std::string& target, bool needed) {
    positionals.push_back({name,
                           [&target](const std::string& value) -> std::optional<std::string> {
                               target = value;
                               return std::nullopt;
                           },
                           needed});
    return *this;
}

CommandLine& CommandLine::positional(const std::string& name, int& target, int min, int max,
                                     bool needed) {
    positionals.push_back({name,
                           [&target, min, max](const std::string& value) {
                               long long read = 0;
                               auto error = readNumberInto(value, min, max, read);
                               if (!error)
                                   target = static_cast<int>(read);
                               return error;
                           },
                           needed});
    return *this;
}

int CommandLine::fail(const std::string& what) const {
    std::fprintf(stderr, "%s: %s (see --help)\n", tool.c_str(), what.c_str());
    return 2;
}

// Meant to run once per object, because the seen marks are never cleared.
std::optional<int> CommandLine::parse(int argc, const char* const* argv) {
    std::size_t nextPositional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage.c_str(), stdout);
            return 0;
        }
        // Lets "-5" through as a positional value, while "-x" is looked up as an option. A lone
        // "-" is positional too.
        const bool negativeNumber = arg.size() > 1 && arg[0] == '-' && std::isdigit(arg[1]);
        if (arg.size() > 1 && arg[0] == '-' && !negativeNumber) {
            Option* found = nullptr;
            // The whole argument must equal the name, so "--count=3" is an unknown option.
            for (Option& option : options)
                if (option.name == arg)
                    found = &option;
            if (!found)
                return fail("unknown option " + quoted(arg));
            // Which of two values was meant is the caller's to say, not the order's.
            if (found->seen)
                return fail(arg + " is given twice");
            std::string value;
            if (found->takesValue) {
                if (i + 1 >= argc)
                    return fail(arg + " needs a value");
                // Steps past the value so that the loop doesn't read it again. In "--count 12", i
                // moves from 1 to 2 here. The value is taken whatever it looks like, even
                // "--help".
                value = argv[++i];
            }
            if (const auto error = found->read(value))
                return fail(arg + ": " + *error);
            found->seen = true;
            continue;
        }
        if (nextPositional >= positionals.size())
            return fail("unexpected argument " + quoted(arg));
        const Positional& positional = positionals[nextPositional++];
        if (const auto error = positional.read(arg))
            return fail(positional.name + ": " + *error);
    }
    for (const Option& option : options)
        if (option.needed && !option.seen)
            return fail(option.name + " is needed");
    // Checking the first unfilled positional is enough, because needed ones are declared before
    // optional ones. With one needed and one optional declared, a single argument leaves the index
    // at 1, which is optional, so parsing succeeds.
    if (nextPositional < positionals.size() && positionals[nextPositional].needed)
        return fail(positionals[nextPositional].name + " is needed");
    return std::nullopt;
}

} // namespace gx::cli
