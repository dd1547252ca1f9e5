/*
 * Walks the control table in its own order and registers each named key or button with the given
 * Input.
 */
#include "app/DefaultBindings.hpp"

#include "app/Controls.hpp"
#include "input/Input.hpp"

namespace gx {

void bindDefaultControls(Input& input) {
    for (const Control& control : controls::all)
        for (const ControlInput& bound : control.bound())
            input.bind(control.action, bound.type, bound.code);
}

} // namespace gx
