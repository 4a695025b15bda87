#pragma once

namespace kelmora::test {

// Loads the app's shared English texts and prompt tables once per test program, for tests of
// code that builds prompts.
void loadAppPromptTables();

} // namespace kelmora::test
