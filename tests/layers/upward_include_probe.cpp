// A file of a lower layer, built as that layer's own files are: PROBED_HEADER, a header of a
// layer above it, must be out of its reach.
#include PROBED_HEADER

int main() {}
