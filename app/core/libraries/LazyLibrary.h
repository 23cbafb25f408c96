#pragma once

// A C library loaded at its first call rather than with the program: loading a library and what
// it brings along costs every start, and most starts never call it. The calls keep the library's
// own declared types (`decltype(&function)`), so the compiler still checks every call.
namespace LazyLibrary {

// The library `fileName` ("libcups.so.2"), loaded once for the life of the process with its
// symbols kept to itself; nullptr when it cannot be loaded.
void* open(const char* fileName);

// The address of `name` in `library`; nullptr when the library lacks it.
void* symbol(void* library, const char* name);

// Points `call` at `name` in `library`; false when the library lacks it.
template <typename Call> bool resolve(void* library, const char* name, Call& call)
{
    call = reinterpret_cast<Call>(symbol(library, name));
    return call != nullptr;
}

} // namespace LazyLibrary
