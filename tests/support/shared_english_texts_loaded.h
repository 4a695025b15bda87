#pragma once

namespace kelmora::test {

// Loads the app's own shared English texts asset once per test program, for tests of code
// that reads shared texts or the tutor catalogue.
void loadAppSharedEnglishTexts();

} // namespace kelmora::test
