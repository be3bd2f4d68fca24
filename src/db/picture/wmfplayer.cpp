#include "wmfplayer.h"
