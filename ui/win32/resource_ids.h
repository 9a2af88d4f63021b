#pragma once

// Resource numbers of the window program, shared by resources.rc and the code.
// Icon 1 comes first, so it is the executable's own icon.

#define ZEPHRIX_IDI_GAUGE 1
#define ZEPHRIX_IDI_GAUGE_ALTERNATE 2
#define ZEPHRIX_IDI_DIDEZUV 3

#define ZEPHRIX_IDB_BANNER 101
#define ZEPHRIX_IDB_FAST 102
#define ZEPHRIX_IDB_MEDIUM 103
#define ZEPHRIX_IDB_SLOW 104
