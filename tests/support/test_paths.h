#pragma once
// Folders and programs of this checkout and its build. They come from one small source file
// that the build writes, not from compiler flags, so that every other test file compiles the
// same wherever the checkout lies and a compiler cache serves a clone in another folder.

#include <string>

namespace testing_support {

std::string sourceDir();    // the checkout
std::string buildDir();     // the build folder
std::string fixturesDir();  // tests/fixtures
std::string examplesDir();  // examples/

// Programs of the build that tests start as processes.
std::string korva2Program();
std::string korva2Manual();     // the manual folder beside korva2
std::string dremola2Program();
std::string plantoolProgram();
std::string lockProbeProgram(); // one workstation of the substitution planner's lock test

} // namespace testing_support
