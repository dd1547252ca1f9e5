# Box2D 2.4.1 as Debian builds it (a shared library, no testbed), but with contraction into fused
# multiply-adds: the other build of the physics, whose results differ from Debian's (which has
# none) from the first frames on.
zorvane_debian_suites(bookworm)
zorvane_debian_project(box2d PACKAGE box2d SUITE bookworm
    CMAKE_ARGS -DCMAKE_INSTALL_PREFIX=${prefix} -DCMAKE_INSTALL_LIBDIR=lib
               -DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=-O2 -mfma -ffp-contract=fast"
               -DBUILD_SHARED_LIBS=ON -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF
               -DBOX2D_BUILD_DOCS=OFF)
