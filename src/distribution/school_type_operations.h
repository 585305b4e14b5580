#pragma once
// Qualifications and school types as the teaching-load figures use them. The operations
// themselves live with the base-data editor (basedata/qualifications, basedata/school_types_logic)
// and are reached through this header.

#include "basedata/qualifications.h"
#include "basedata/school_types_logic.h"
