// SPDX-License-Identifier: GPL-3.0-or-later
// Legibility of a graphics set: the refusals that keep a set readable at a glance.
#include <cmath>
#include <cstdio>

#include "images.h"

namespace tools {

namespace {

// Perceived brightness of an attribute's default colour, 0 to 255.
double brightness(int attribute) {
  const Rgb c = defaultColour(attribute);
  return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

double meanBrightness(const Picture& set, int tile) {
  double sum = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) sum += brightness(set.at(20 * tile + x, y));
  return sum / 400;
}

double shareDiffering(const Picture& set, int a, int b) {
  int differ = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) differ += set.at(20 * a + x, y) != set.at(20 * b + x, y);
  return differ / 400.0;
}

std::string percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f %%", 100 * share);
  return text;
}

}  // namespace

std::vector<std::string> tileSetFaults(const Picture& set) {
  if (set.width < 140 || set.height < 20) return {"a set image is 140 x 20 pixels"};
  enum { floorTile, you, youOnDestination, object, objectOnDestination, destination };
  std::vector<std::string> faults;
  int black = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) black += set.at(x, y) == 0;
  if (black / 400.0 > setLimits.floorBlackShare)
    faults.push_back("the floor is " + percent(black / 400.0) +
                     " colour 0 and looks like the outside (at most " +
                     percent(setLimits.floorBlackShare) + ")");
  const double objectMean = meanBrightness(set, object);
  const double destinationMean = meanBrightness(set, destination);
  if (std::abs(objectMean - destinationMean) < setLimits.objectDestinationBrightness)
    faults.push_back("object and destination differ by " +
                     std::to_string(int(std::lround(std::abs(objectMean - destinationMean)))) +
                     " in mean brightness (at least " +
                     std::to_string(int(setLimits.objectDestinationBrightness)) + " of 255)");
  const struct {
    int plain, placed;
    const char* what;
  } pairs[] = {{object, objectOnDestination, "object on a destination"},
               {you, youOnDestination, "You on a destination"}};
  for (const auto& p : pairs) {
    const double share = shareDiffering(set, p.plain, p.placed);
    if (share < setLimits.onDestinationChange)
      faults.push_back(std::string(p.what) + " changes only " + percent(share) +
                       " of the pixels of the plain tile (at least " +
                       percent(setLimits.onDestinationChange) + ")");
  }
  return faults;
}

}  // namespace tools
