// Linked into every program of the sanitizer build only.
//
// Mesa unloads its driver (swrast_dri.so under Xvfb) when SFML closes its display, which
// happens before the leak check at exit. The blocks the driver's globals still point at then
// look leaked, and a suppression cannot name them: their frames lie in a library no longer
// mapped. Keeping every library loaded to the end, as RTLD_NODELETE would, leaves them
// reachable and named.

extern "C" int dlclose(void*) {
    return 0;
}
