// The layers include downwards only. Each folder of the product lists what it may include; the
// most specific folder that holds a file decides for it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Folders are prefixes of paths relative to the source root. The closing slash matters: without it
// "app/core/model" would also match a folder such as "app/core/models". A layer lists itself too,
// or its files could not include one another.
struct Layer {
    std::string folder;
    std::vector<std::string> mayInclude; // path prefixes; "app/entry.h" names one header
};

// Most specific first. Everything a layer may include lies below it; the three lowest parts of
// the core are named one by one, because the composition root beside them sits near the top.
const std::vector<std::string> core = {"app/core/model/", "app/core/state/", "app/core/diagnostics/"};

// Works on its own copy of the first list, so the shared core stays as it is. It runs while the
// table below is being initialised, which is why core has to be defined above that table.
std::vector<std::string> with(std::vector<std::string> prefixes, const std::vector<std::string>& more)
{
    prefixes.insert(prefixes.end(), more.begin(), more.end());
    return prefixes;
}

// The order counts twice: the first matching folder decides for a file, and a layer may name only
// itself and entries above it. If "app/channels/" stood before "app/channels/contracts/", the
// contracts would get the wider list. A new folder under app/ without an entry falls to "app/" and
// may include all of app/, so it needs its own line to be held to less.
const std::vector<Layer> layers = {
    {"base/", {"base/"}},
    {"engine/", {"base/", "engine/"}},
    {"app/core/model/", {"base/", "app/core/model/"}},
    {"app/core/state/", {"base/", "app/core/model/", "app/core/state/"}},
    {"app/core/diagnostics/", {"base/", "app/core/model/", "app/core/diagnostics/"}},
    {"app/texts/", {"base/", "app/core/model/", "app/texts/"}},
    {"app/channels/contracts/", {"base/", "engine/", "app/core/model/", "app/channels/contracts/"}},
    {"app/learner_language/",
     {"base/", "app/core/model/", "app/texts/", "app/channels/contracts/", "app/learner_language/"}},
    {"app/channels/", with(core, {"base/", "engine/", "app/channels/", "app/learner_language/"})},
    {"app/speech/", with(core, {"base/", "app/texts/", "app/channels/", "app/learner_language/", "app/speech/"})},
    {"app/conversation/",
     with(core, {"base/", "app/texts/", "app/channels/", "app/learner_language/", "app/speech/", "app/conversation/"})},
    {"app/profile/",
     with(core,
          {"base/", "app/texts/", "app/channels/", "app/learner_language/", "app/speech/", "app/conversation/",
           "app/profile/"})},
    {"app/components/", {"base/", "app/core/model/", "app/texts/", "app/learner_language/", "app/components/"}},
    {"app/core/composition/",
     with(core,
          {"base/", "engine/", "app/texts/", "app/channels/", "app/learner_language/", "app/speech/",
           "app/conversation/", "app/profile/", "app/components/", "app/core/composition/"})},
    {"app/screens/",
     with(core,
          {"base/", "app/texts/", "app/channels/contracts/", "app/learner_language/", "app/speech/",
           "app/conversation/", "app/profile/", "app/components/", "app/core/composition/", "app/screens/"})},
    {"app/shell/",
     with(core,
          {"base/", "engine/", "app/texts/", "app/channels/contracts/", "app/learner_language/", "app/speech/",
           "app/conversation/", "app/profile/", "app/components/", "app/core/composition/", "app/screens/",
           "app/shell/"})},
    // The program's entry, the top of the library.
    {"app/", {"base/", "engine/", "app/"}},
    {"host/", {"base/", "engine/", "host/", "app/entry.h"}},
};

// Takes the first match in table order. The result points into the table; it is null for a path
// under no listed folder, and the caller then reports every quoted include of that file.
const Layer* layerOf(const std::string& path)
{
    for (const Layer& layer : layers) {
        if (path.starts_with(layer.folder))
            return &layer;
    }
    return nullptr;
}

bool allowed(const Layer& layer, const std::string& included)
{
    for (const std::string& prefix : layer.mayInclude) {
        // An entry ending in a slash admits everything below it, any other only that very header:
        // "app/entry.h" does not let "app/entry_private.h" through.
        if (prefix.ends_with('/') ? included.starts_with(prefix) : included == prefix)
            return true;
    }
    return false;
}

// Returns one text per forbidden include, in the order the directories are walked, which is not
// specified. All four top folders must exist under the root, because the iterator throws on a
// missing one.
std::vector<std::string> crossings(const fs::path& root)
{
    // Captures the path between quotes. Includes in angle brackets do not match and so are free
    // for every layer, and a line commented out with // does not match either, since the # must
    // come first.
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> found;
    for (const char* top : {"base", "engine", "app", "host"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            // Relative and with forward slashes on every platform, the form in which the table
            // writes its folders.
            const std::string path = fs::relative(entry.path(), root).generic_string();
            const Layer* layer = layerOf(path);
            std::ifstream file(entry.path());
            std::string line;
            // Counts in the loop header, so lines skipped by continue are counted as well and the
            // number is the line's place in the file.
            for (int number = 1; std::getline(file, line); ++number) {
                std::smatch match;
                if (!std::regex_search(line, match, include))
                    continue;
                // The included path is judged as written, from the source root. A neighbour
                // included by its bare file name therefore matches no prefix and is reported.
                if (!layer || !allowed(*layer, match[1].str()))
                    found.push_back(path + ":" + std::to_string(number) + " includes " + match[1].str());
            }
        }
    }
    return found;
}

TEST(IncludeLayersTest, NoIncludeCrossesALayerUpwards)
{
    // Collects all the crossings into one message, so a single run shows everything there is to
    // correct.
    const std::vector<std::string> found = crossings(KELMORA_SOURCE_DIR);
    std::string report;
    for (const std::string& crossing : found)
        report += crossing + "\n";
    EXPECT_TRUE(found.empty()) << report;
}

// The table is a stack: a layer names only itself and layers before it, so no two layers reach
// each other.
TEST(IncludeLayersTest, EachLayerNamesOnlyLayersBeforeIt)
{
    for (std::size_t index = 0; index < layers.size(); ++index) {
        for (const std::string& prefix : layers[index].mayInclude) {
            // Looks for a layer whose folder is exactly the named prefix, to compare the two
            // positions in the table.
            const auto named = std::find_if(layers.begin(), layers.end(),
                                            [&](const Layer& layer) { return layer.folder == prefix; });
            // An entry such as "app/entry.h" is a header and not a layer, so it has no position to
            // compare.
            if (named == layers.end())
                continue;
            // Equal positions are allowed, since each layer names itself.
            EXPECT_LE(std::size_t(named - layers.begin()), index)
                << layers[index].folder << " names " << prefix << ", which comes after it";
        }
    }
}

// The check itself: a file in a fixture tree that reaches up is reported with its line.
TEST(IncludeLayersTest, AnUpwardIncludeIsReportedWithItsLine)
{
    // The process number keeps runs at the same time apart, and the removal below clears what an
    // earlier run with the same number may have left.
    const fs::path root = fs::temp_directory_path() / ("kelmora-layers-" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* folder : {"base", "engine", "app/core/model", "host/application"})
        fs::create_directories(root / folder);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before they are read. This first one must give no report: base may include base,
    // and the angle brackets are ignored.
    std::ofstream(root / "base/a.h") << "#pragma once\n#include \"base/b.h\"\n#include <vector>\n";
    std::ofstream(root / "engine/e.h") << "#include \"base/a.h\"\n#include \"app/core/model/tutor.h\"\n";
    std::ofstream(root / "app/core/model/m.cpp") << "#include \"app/texts/tutor_catalog.h\"\n";
    std::ofstream(root / "host/application/h.cpp") << "#include \"app/entry.h\"\n#include \"app/entry_private.h\"\n";

    std::vector<std::string> found = crossings(root);
    // The walk has no fixed order, so the reports are sorted before the comparison.
    std::sort(found.begin(), found.end());
    fs::remove_all(root);
    EXPECT_EQ(found,
              (std::vector<std::string>{
                  "app/core/model/m.cpp:1 includes app/texts/tutor_catalog.h",
                  "engine/e.h:2 includes app/core/model/tutor.h",
                  "host/application/h.cpp:2 includes app/entry_private.h",
              }));
}

} // namespace
