#pragma once

// Allowed: payments use the reports and the printing below them.
#include "printing/Receipt.h"
#include "reports/Totals.h"
