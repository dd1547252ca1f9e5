// zorvane-controls-text: the game's controls (src/app/Controls.hpp) as each players' document
// lists them, so that none of them keeps a copy of its own to drift from the bindings.
//
//   zorvane-controls-text FORMAT                    prints the list
//   zorvane-controls-text FORMAT TEMPLATE OUTPUT    writes TEMPLATE to OUTPUT with its line
//                                                   {{controls}} replaced by the list, each line
//                                                   indented as the marker is
//
// FORMAT: markdown (README.md's table), man (the manual page's tagged paragraphs), metainfo
// (the AppStream description's <li> items) or text (the Windows README.txt's columns).
// Built for the machine that builds, never installed.

#include "app/Controls.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using gx::Control;
using gx::ControlInput;

/// The controls a player has a use for.
std::vector<const Control*> listed() {
    std::vector<const Control*> result;
    for (const Control& control : gx::controls::all)
        if (!control.does.empty())
            result.push_back(&control);
    return result;
}

/// "A, Left", "R, F10, middle mouse button".
std::string inputNames(const Control& control) {
    std::string names;
    for (const ControlInput& input : control.bound())
        names += (names.empty() ? "" : ", ") + std::string(input.name);
    return names;
}

std::string markdown() {
    std::string out = "| Action | Keys and buttons |\n|---|---|\n";
    for (const Control* control : listed())
        out += "| " + std::string(control->does) + " | " + inputNames(*control) + " |\n";
    return out;
}

/// Each control a tagged paragraph: its inputs in bold, the commas between them in roman.
std::string man() {
    std::string out;
    for (const Control* control : listed()) {
        const auto inputs = control->bound();
        out += inputs.size() == 1 ? ".TP\n.B" : ".TP\n.BR";
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::string name(inputs[i].name);
            out += (i > 0 ? " \", \" " : " ") +
                   (name.find(' ') == std::string::npos ? name : '"' + name + '"');
        }
        out += "\n" + std::string(control->does) + ".\n";
    }
    return out;
}

std::string metainfo() {
    std::string out;
    for (const Control* control : listed())
        out += "<li>" + std::string(control->does) + ": " + inputNames(*control) + "</li>\n";
    return out;
}

/// Two columns, the inputs lined up two spaces past the longest description.
std::string text() {
    std::size_t width = 0;
    for (const Control* control : listed())
        width = std::max(width, control->does.size());
    std::string out;
    for (const Control* control : listed())
        out += std::string(control->does) + std::string(width + 2 - control->does.size(), ' ') +
               inputNames(*control) + "\n";
    return out;
}

/// The characters a format would need escaped, or that would end a roff request early.
bool plain(std::string_view words) {
    return words.find_first_of("|\\\"<>&") == std::string_view::npos && !words.starts_with('.') &&
           !words.starts_with('\'');
}

bool allPlain() {
    for (const Control& control : gx::controls::all) {
        bool ok = plain(control.does);
        for (const ControlInput& input : control.bound())
            ok = ok && plain(input.name);
        if (!ok) {
            std::cerr << "zorvane-controls-text: the words of action "
                      << static_cast<int>(control.action)
                      << " hold a character that needs escaping; see Controls.hpp\n";
            return false;
        }
    }
    return true;
}

/// The template with its marker line replaced by the list, each of its lines indented as the
/// marker is. False when the template has no marker.
bool fill(std::istream& in, const std::string& list, std::ostream& out) {
    constexpr std::string_view marker = "{{controls}}";
    bool found = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent != std::string::npos && line.substr(indent) == marker) {
            std::istringstream lines(list);
            std::string item;
            while (std::getline(lines, item))
                out << line.substr(0, indent) << item << '\n';
            found = true;
        } else {
            out << line << '\n';
        }
    }
    return found;
}

/// Why the template cannot be read, or nothing when it is a regular file that opened. Opening a
/// FIFO waits for a writer and a device may never end: only a regular file is read.
std::optional<std::string> unreadable(const std::string& path, std::ifstream& in) {
    std::error_code error;
    const auto type = std::filesystem::status(path, error).type();
    if (error || type == std::filesystem::file_type::not_found)
        return "cannot be read: no such file";
    if (type != std::filesystem::file_type::regular)
        return type == std::filesystem::file_type::directory ? "is a folder, not a template"
               : type == std::filesystem::file_type::fifo    ? "is a FIFO, not a template"
                                                             : "is not a regular file";
    in.open(path);
    if (!in)
        return "cannot be read";
    return std::nullopt;
}

/// The list in the format named, or nothing for a name that is not a format.
std::optional<std::string> listIn(const std::string& format) {
    if (format == "markdown")
        return markdown();
    if (format == "man")
        return man();
    if (format == "metainfo")
        return metainfo();
    if (format == "text")
        return text();
    return std::nullopt;
}

} // namespace

// Statuses as every tool's (docs/development.md): 1 the job failed, 2 bad usage or a template
// that does not read, 3 an output that could not be written.
int main(int argc, char** argv) {
    const std::string usage = "usage: zorvane-controls-text markdown|man|metainfo|text "
                              "[TEMPLATE OUTPUT]\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage;
        return 0;
    }
    if (argc != 2 && argc != 4) {
        std::cerr << "zorvane-controls-text: FORMAT, or FORMAT TEMPLATE OUTPUT, is needed (see "
                     "--help)\n";
        return 2;
    }
    const std::optional<std::string> list = listIn(argv[1]);
    if (!list) {
        std::cerr << "zorvane-controls-text: unknown format '" << argv[1] << "' (see --help)\n";
        return 2;
    }
    if (!allPlain())
        return 1;
    if (argc == 2) {
        std::cout << *list;
        return std::cout.flush() ? 0 : 3;
    }
    std::ifstream in;
    if (const auto why = unreadable(argv[2], in)) {
        std::cerr << "zorvane-controls-text: " << argv[2] << ": " << *why << '\n';
        return 2;
    }
    std::ostringstream filled;
    if (!fill(in, *list, filled)) {
        std::cerr << "zorvane-controls-text: " << argv[2] << " has no line {{controls}}\n";
        return 1;
    }
    std::ofstream out(argv[3]);
    out << filled.str();
    if (!out.flush()) {
        std::cerr << "zorvane-controls-text: cannot write " << argv[3] << '\n';
        return 3;
    }
    return 0;
}
