// The build enforces the layers: these tests read every library's folder, sources and
// dependencies as CMake declared them (heist_libraries.txt) and every file's includes, and hold
// them to the rules of docs/architecture.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Library {
  std::string name, dir;
  std::vector<std::string> sources;
  std::set<std::string> deps, privateDeps;
  std::set<std::string> allDeps() const {
    std::set<std::string> all = deps;
    all.insert(privateDeps.begin(), privateDeps.end());
    return all;
  }
};

struct Include {
  std::string path;
  bool quoted;
  int line;
};

const fs::path kRoot = HEIST_SOURCE_DIR;

std::map<std::string, Library> ReadLibraries() {
  std::map<std::string, Library> libs;
  std::ifstream in(fs::path(HEIST_BINARY_DIR) / "heist_libraries.txt");
  std::string word, value, current;
  while (in >> word >> value) {
    if (word == "library") {
      current = value;
      libs[current].name = value;
      in >> libs[current].dir;
    } else if (word == "sources") {
      libs[current].sources.push_back(value);
    } else if (word == "deps") {
      libs[current].deps.insert(value);
    } else if (word == "private_deps") {
      libs[current].privateDeps.insert(value);
    }
  }
  return libs;
}

std::vector<Include> IncludesOf(const fs::path& file) {
  static const std::regex re(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> out;
  std::ifstream in(file);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::smatch m;
    if (std::regex_search(line, m, re)) out.push_back({m[2].str(), m[1].str() == "\"", n});
  }
  return out;
}

// Every C++ file under `top` (platform, game or app), relative to the source tree.
std::vector<std::string> FilesUnder(const std::string& top) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(kRoot / top)) {
    const auto ext = e.path().extension();
    if (e.is_regular_file() && (ext == ".h" || ext == ".cpp"))
      out.push_back(fs::relative(e.path(), kRoot).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool IsProjectLibrary(const std::string& dep) {
  return dep.rfind("platform_", 0) == 0 || dep.rfind("game_", 0) == 0 || dep.rfind("app_", 0) == 0;
}

class Layers : public ::testing::Test {
 protected:
  void SetUp() override { libs = ReadLibraries(); }

  // The library a file belongs to: the one building a source of the same folder and stem (a
  // header goes with its .cpp), else the one named after the folder, else the folder's only one.
  std::string OwnerOf(const std::string& file) const {
    const fs::path p(file);
    const std::string dir = p.parent_path().generic_string();
    for (const auto& [name, lib] : libs)
      for (const auto& s : lib.sources) {
        const fs::path sp(s);
        if (sp.parent_path().generic_string() == dir && sp.stem() == p.stem()) return name;
      }
    std::string named = dir;
    std::replace(named.begin(), named.end(), '/', '_');
    if (libs.count(named)) return named;
    std::string only;
    for (const auto& [name, lib] : libs)
      if (lib.dir == dir) {
        if (!only.empty()) return "";
        only = name;
      }
    return only;
  }

  std::map<std::string, Library> libs;
};

// What a layer may not include: the platform knows nothing of the game or the app, the game
// nothing of the app.
TEST_F(Layers, NoLayerIncludesALayerAboveIt) {
  const struct {
    const char* layer;
    std::vector<std::string> above;
  } rules[] = {{"platform", {"game/", "app/", "tests/"}}, {"game", {"app/", "tests/"}}, {"app", {"tests/"}}};
  for (const auto& rule : rules)
    for (const auto& file : FilesUnder(rule.layer))
      for (const auto& inc : IncludesOf(kRoot / file))
        for (const auto& prefix : rule.above)
          EXPECT_FALSE(inc.quoted && inc.path.rfind(prefix, 0) == 0)
              << file << ":" << inc.line << " includes " << inc.path << ", above the " << rule.layer << " layer";
}

// Each library lives in its own folder: its sources are there, and every file there belongs to one.
TEST_F(Layers, EachLibraryBuildsOnlyFromItsOwnFolder) {
  ASSERT_FALSE(libs.empty()) << "no library list in " << HEIST_BINARY_DIR;
  for (const auto& [name, lib] : libs)
    for (const auto& s : lib.sources)
      EXPECT_EQ(fs::path(s).parent_path().generic_string(), lib.dir)
          << name << " (declared in " << lib.dir << ") builds " << s;
}

// No two libraries share a folder: an optional side of a module is a library in a sub-folder
// of it, so a file's folder names its library.
TEST_F(Layers, NoTwoLibrariesShareAFolder) {
  std::map<std::string, std::string> byDir;
  for (const auto& [name, lib] : libs) {
    const auto [first, fresh] = byDir.emplace(lib.dir, name);
    EXPECT_TRUE(fresh) << name << " and " << first->second << " are both declared in " << lib.dir;
  }
}

// A library links exactly the project libraries it includes: none missing, so the layers show
// in the CMake files, and none extra, so no link hides a dependency the code does not have;
// publicly those its headers include, privately the ones only its sources include.
TEST_F(Layers, EveryLibraryLinksExactlyTheLibrariesItIncludes) {
  std::map<std::string, std::vector<std::string>> filesOf;
  for (const char* top : {"platform", "game", "app"})
    for (const auto& f : FilesUnder(top)) filesOf[OwnerOf(f)].push_back(f);
  for (const auto& [name, lib] : libs) {
    std::map<std::string, std::string> included;  // library -> first include naming it
    std::map<std::string, std::string> includedByHeaders;
    for (const auto& file : filesOf[name])
      for (const auto& inc : IncludesOf(kRoot / file)) {
        if (!inc.quoted || !fs::exists(kRoot / inc.path)) continue;
        const std::string owner = OwnerOf(inc.path);
        EXPECT_FALSE(owner.empty()) << file << ":" << inc.line << " includes " << inc.path
                                    << ", which belongs to no library";
        if (!owner.empty() && owner != name) {
          included.emplace(owner, file + " includes " + inc.path);
          if (fs::path(file).extension() == ".h") includedByHeaders.emplace(owner, file + " includes " + inc.path);
        }
      }
    const auto deps = lib.allDeps();
    for (const auto& [other, where] : included)
      EXPECT_TRUE(deps.count(other)) << name << " does not link " << other << " (" << where << ")";
    for (const auto& dep : deps)
      if (IsProjectLibrary(dep)) {
        EXPECT_TRUE(included.count(dep)) << name << " links " << dep << " but includes none of its headers";
      }
    // What its headers include, its users include too: those links are public (DEPS), the others
    // private (PRIVATE_DEPS).
    for (const auto& [other, where] : includedByHeaders)
      if (deps.count(other)) {
        EXPECT_TRUE(lib.deps.count(other)) << name << " links " << other << " privately, but " << where;
      }
    for (const auto& dep : lib.deps)
      if (IsProjectLibrary(dep) && included.count(dep) && !includedByHeaders.count(dep) && !lib.sources.empty()) {
        ADD_FAILURE() << name << " links " << dep << " publicly, but only its sources include it";
      }
  }
}

// Project libraries form layers, not loops.
TEST_F(Layers, LibraryDependenciesHaveNoCycle) {
  std::map<std::string, int> state;  // 1 visiting, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& n) {
    state[n] = 1;
    path.push_back(n);
    for (const auto& d : libs[n].allDeps()) {
      if (!IsProjectLibrary(d) || !libs.count(d)) continue;
      if (state[d] == 1) {
        std::string loop;
        for (const auto& p : path) loop += p + " -> ";
        ADD_FAILURE() << "dependency cycle: " << loop << d;
      } else if (state[d] == 0) {
        visit(d);
      }
    }
    path.pop_back();
    state[n] = 2;
  };
  for (const auto& [name, lib] : libs)
    if (state[name] == 0) visit(name);
}

// The platform's rows, as docs/architecture.md lists them: a module links only modules of lower
// rows, so platform_render, say, never reaches up to what is drawn through it.
TEST_F(Layers, PlatformModulesLinkOnlyLowerRowsOfTheArchitecturePage) {
  std::map<std::string, int> row;
  std::ifstream in(kRoot / "docs" / "architecture.md");
  static const std::regex rowLine(R"(^\|\s*(\d+)\s*\|([^|]*)\|)");
  static const std::regex name("`([a-z_]+)`");
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, rowLine)) continue;
    const int n = std::stoi(m[1].str());
    const std::string cell = m[2].str();
    for (std::sregex_iterator it(cell.begin(), cell.end(), name), end; it != end; ++it)
      row["platform_" + (*it)[1].str()] = n;
  }
  ASSERT_FALSE(row.empty()) << "no module rows in docs/architecture.md";
  for (const auto& [libName, lib] : libs) {
    if (libName.rfind("platform_", 0) != 0) continue;
    auto mine = row.find(libName);
    if (mine == row.end()) {
      ADD_FAILURE() << libName << " has no row in the platform table of docs/architecture.md";
      continue;
    }
    for (const auto& dep : lib.allDeps()) {
      if (dep.rfind("platform_", 0) != 0 || !row.count(dep)) continue;
      EXPECT_LT(row[dep], mine->second) << libName << " (row " << mine->second << ") links " << dep << " (row "
                                        << row[dep] << ")";
    }
  }
}

// Dear ImGui is the GUI module's business: only files of platform/gui (and its backend in
// platform/gui/imgui) include it and only its libraries link it, privately.
bool InGuiModule(const std::string& dir) { return dir == "platform/gui" || dir.rfind("platform/gui/", 0) == 0; }

TEST_F(Layers, DearImGuiStaysPrivateToTheGUIModule) {
  for (const char* top : {"platform", "game", "app"})
    for (const auto& file : FilesUnder(top))
      for (const auto& inc : IncludesOf(kRoot / file))
        if (!inc.quoted && inc.path.rfind("imgui", 0) == 0) {
          EXPECT_TRUE(InGuiModule(fs::path(file).parent_path().generic_string()))
              << file << ":" << inc.line << " includes " << inc.path;
        }
  for (const auto& [name, lib] : libs) {
    EXPECT_FALSE(lib.deps.count("heist::imgui")) << name << " passes Dear ImGui on to its users";
    if (lib.privateDeps.count("heist::imgui")) {
      EXPECT_TRUE(InGuiModule(lib.dir)) << name << " (in " << lib.dir << ") links Dear ImGui";
    }
  }
}

}  // namespace
