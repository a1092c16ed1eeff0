// PreparePicture as a whole on the simulated unit's default card side
// (1800 x 1200): re-pack, Scalio's two-thirds area averaging, Carvell's
// turn and crop (its snapshot file in the current directory included) and
// the copy back into the receive buffer. The received picture is put back
// into the receive buffer, untimed, before each run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Carvell.h"
#include "Scalio.h"
#include "cards/card_sources.h"
#include "picture/prepare_picture.h"

namespace {

constexpr std::size_t kReceiveReserveBytes = 3145728;

void BM_PreparePictureOfTheUnitsCardSide(benchmark::State& state) {
  const unitsim::HeldCard card = unitsim::MakeSyntheticCard(unitsim::SyntheticCardRecipe{});
  const unitsim::GreyPicture& side = card.sides[0];
  std::vector<unsigned char> receive(std::size_t((side.width + 3) & ~3) * side.height + kReceiveReserveBytes);
  const device::ImageLibraryCalls calls{ScalioFileMode, Carvell};
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(receive.data(), side.pixels.data(), side.pixels.size());
    int width = side.width;
    int height = side.height;
    state.ResumeTiming();
    if (!device::PreparePicture(receive.data(), receive.size(), &width, &height, 80, calls)) {
      state.SkipWithError("PreparePicture failed");
      break;
    }
    benchmark::DoNotOptimize(receive.data());
  }
}
BENCHMARK(BM_PreparePictureOfTheUnitsCardSide)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
