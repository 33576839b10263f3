// The translation unit the suites' precompiled header is built from; its
// contents are the header list in tests/CMakeLists.txt.
