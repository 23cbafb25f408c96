// The assets library holds only resources; this file gives the static library an object of its
// own, as CMake requires.
namespace brevano_assets {
int anchor = 0;
}
