#include "kret_state.h"
