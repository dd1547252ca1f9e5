#pragma once

namespace gx::cli {

/// What every tool exits with (docs/development.md, "Exit statuses"). The game keeps its own:
/// 0, and 1 for anything that stops it, a display it cannot show its window on included.
enum Status : int {
    /// The job was done: every level completed, every file written.
    Success = 0,
    /// The job was done and failed: a level not completed, a check that did not hold.
    Failed = 1,
    /// The arguments, or a file they name, are not what the tool can use; nothing was done.
    BadUsage = 2,
    /// A file or folder the tool was asked to write could not be written.
    CannotWrite = 3,
    /// No display the tool can open its hidden windows on.
    NoDisplay = 4,
};

} // namespace gx::cli
