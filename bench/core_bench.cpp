// Micro-benchmarks of the core's hot paths. Run: build/bench/bench/zephrix_core_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "inifile/ini_file.h"
#include "optimizer/preference_writer.h"
#include "optimizer/saved_state_reader.h"
#include "optimizer/tweak_selection.h"

namespace fs = std::filesystem;
using namespace zephrix;

namespace {

// A profiles.ini as Didezuv writes it, with a few profiles before Profile0's Path.
const std::string kProfilesIni =
    "[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n\r\n"
    "[Install4F96D1932A9F858E]\r\nDefault=Profiles/other.default\r\nLocked=1\r\n\r\n"
    "[Profile1]\r\nName=work\r\nIsRelative=1\r\nPath=Profiles/work.default\r\n\r\n"
    "[Profile0]\r\nName=default\r\nIsRelative=1\r\nDefault=1\r\nPath=Profiles/abcd1234.default\r\n";

// A throwaway Didezuv tree under the temporary folder, pointed to by APPDATA.
struct Tree {
    fs::path root = fs::temp_directory_path() / ("zephrix-bench-" + std::to_string(std::random_device{}()));
    Tree() {
        fs::create_directories(root / "Mozilla/Didezuv/Profiles/abcd1234.default");
        std::ofstream(root / "Mozilla/Didezuv/profiles.ini", std::ios::binary) << kProfilesIni;
        ::setenv("APPDATA", root.c_str(), 1);
    }
    ~Tree() { fs::remove_all(root); }
};

void BM_ComposeMiscTweakBlock(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ComposeMiscTweakBlock("false:true:true:false:true:true:250"));
}
BENCHMARK(BM_ComposeMiscTweakBlock);

void BM_DecodeTweakStateCode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DecodeTweakStateCode("0:1:1:0:1:1:00250"));
}
BENCHMARK(BM_DecodeTweakStateCode);

void BM_ParseProfilesIni(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ParseIniValue(kProfilesIni, "Profile0", "Path"));
}
BENCHMARK(BM_ParseProfilesIni);

void BM_ReadIniValueFromFile(benchmark::State& state) {
    Tree tree;
    const std::string ini = (tree.root / "Mozilla/Didezuv/profiles.ini").string();
    for (auto _ : state) benchmark::DoNotOptimize(ReadIniValue("Profile0", "Path", ini));
}
BENCHMARK(BM_ReadIniValueFromFile);

// One whole write: locate the profile, write a temporary file, flush it to the
// disk and rename it over user.js. The mode changes at every call: a user.js
// that already holds the new bytes would be left alone.
void BM_ApplySpeedMode(benchmark::State& state) {
    Tree tree;
    BuildMiscTweakBlock("true:false:true:false:false:false:65000");
    SpeedMode mode = kSlow;
    for (auto _ : state) {
        mode = mode == kSlow ? kMedium : kSlow;
        if (!ApplySpeedMode(mode)) state.SkipWithError("ApplySpeedMode failed");
    }
}
BENCHMARK(BM_ApplySpeedMode)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
