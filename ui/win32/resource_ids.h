#pragma once

// Resource numbers of the window program, shared by resources.rc and the code.
// Icon 1 comes first, so it is the executable's own icon.

#define ZEPHRIX_IDI_GAUGE 1
#define ZEPHRIX_IDI_GAUGE_ALTERNATE 2
#define ZEPHRIX_IDI_DIDEZUV 3
// The images' pictures at double size (96 pixels), for dense screens.
#define ZEPHRIX_IDI_GAUGE_2X 4
#define ZEPHRIX_IDI_GAUGE_ALTERNATE_2X 5
#define ZEPHRIX_IDI_DIDEZUV_2X 6

#define ZEPHRIX_IDB_BANNER 101
#define ZEPHRIX_IDB_FAST 102
#define ZEPHRIX_IDB_MEDIUM 103
#define ZEPHRIX_IDB_SLOW 104
// The same bitmaps at double size.
#define ZEPHRIX_IDB_BANNER_2X 111
#define ZEPHRIX_IDB_FAST_2X 112
#define ZEPHRIX_IDB_MEDIUM_2X 113
#define ZEPHRIX_IDB_SLOW_2X 114
