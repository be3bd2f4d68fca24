#include "wmfwriter.h"
