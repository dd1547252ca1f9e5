# Sourced by the scripts that configure build folders from CMakePresets.json (run from the
# repository's root, where cmake --preset finds that file).
#
#   needs_configure FOLDER   true when FOLDER has to be configured: a configure never succeeded
#                            there (only one that succeeded leaves a Makefile; a failed one
#                            leaves its cache behind, and the folder is configured again), or
#                            CMakePresets.json changed since (CMake writes the Makefile anew on
#                            every configure)

needs_configure() {
    [[ ! -f $1/Makefile || CMakePresets.json -nt $1/Makefile ]]
}
