#pragma once
// The C++ object behind a window of one of the program's own classes: the
// object gives itself to CreateWindowExA as the creation parameter, and the
// window keeps it (GWLP_USERDATA) from WM_NCCREATE, its first message, on,
// when the object learns its window (in its member handle).
// Not done here: letting go of it; an object that goes before its window
// sets GWLP_USERDATA to 0 first, and the window's procedure then leaves the
// window's messages to the system.

#include <windows.h>

template <typename T>
T* WindowObject(HWND window, UINT message, LPARAM lParam, HWND T::*handle)
{
    if (message == WM_NCCREATE) {
        auto* object = static_cast<T*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        object->*handle = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        return object;
    }
    return reinterpret_cast<T*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}
