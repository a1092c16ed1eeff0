// The operator console's three files, compiled into the program from
// console.html, console.css and console.js beside this header (the build
// turns each into a string; there is no other build step and nothing is
// fetched from elsewhere). The page holds the placeholder {{VELMORA_TOKEN}},
// which the bridge replaces with its token when it serves the page.
#pragma once

namespace bridge {

extern const char kConsoleHtml[];
extern const char kConsoleCss[];
extern const char kConsoleJs[];

}  // namespace bridge
