// The operator's words for the simulated unit's cards and faults, on its
// command line and, while it runs, as control commands.
//
// Command line (velmora-unitsim):
//   --sides N          synthetic card with 1 or 2 sides (default 2)
//   --seed N           its seed (default 1)
//   --angle DEG        its turn in degrees (default 2.5; the back -DEG)
//   --picture FILE     a side from a BMP or PNG file (twice: two sides)
//   --no-card          start with no card held
//   --side-code N      side code of the held card, 0-255
//   --ready-after N    status reads after a command until the ready bit (1)
//   --insert-reads N   status reads in each insertion state (2)
//   --reply-delay MS   how late the answers come with late-replies (1000)
//   --fault NAME       switch a fault on (see unit_faults.h); repeatable
//
// Control commands:
//   insert [synthetic] [sides N] [seed N] [angle DEG]   put in a synthetic card
//   insert FILE [FILE]    put in a card with these pictures as its sides
//   eject                 take the held card away
//   side-code N           the side code the held card reports
//   ready-after N         as on the command line
//   reply-delay MS        as on the command line
//   fault NAME on|off     switch a fault
//   card                  describe the held card, faults and delays
#pragma once

#include <string>
#include <vector>

#include "cards/card_reader.h"
#include "cards/card_sources.h"

namespace unitsim {

struct CardOptions {
  SyntheticCardRecipe synthetic;
  std::vector<std::string> pictureFiles;
  bool noCard = false;
  int sideCode = -1;  // -1: the card's own (1 for one side, 2 for two)
  CardReaderSettings settings;
  UnitFaults faults;
};

// One command-line option: returns how many values it took (0 or 1), or
// -1 when option is not a card option or its value is bad.
int ParseCardOption(const std::string& option, const char* value, CardOptions* options);

// Sets up the reader as the options say (the pictures loaded, or the
// synthetic card made). False, with the reason in *error, when a picture
// file cannot be read.
bool ConfigureCardReader(const CardOptions& options, CardReader* reader, std::string* error);

// A control command for the reader; false when it is none of its commands.
bool ApplyCardCommand(const std::string& line, CardReader& reader, UnitPanel& panel, std::string* reply);

// "card: 2 sides (...), side code 2; faults none; ready after 1 poll"
std::string DescribeCardReader(CardReader& reader);

// The command-line part of the usage text.
extern const char kCardOptionsUsage[];

}  // namespace unitsim
