/*
 * Wraps dlopen and dlsym; RTLD_NOW makes unresolved functions fail in open(), not mid-call.
 */
#include "core/libraries/LazyLibrary.h"

#include <dlfcn.h>

namespace LazyLibrary {

void* open(const char* fileName) { return dlopen(fileName, RTLD_NOW | RTLD_LOCAL); }

void* symbol(void* library, const char* name) { return dlsym(library, name); }

} // namespace LazyLibrary
