// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon, the same picture as its installed icons (generated from dist/NAME.svg).
#include "platform/pc/backend.h"

plat::WindowIcon programIcon();
