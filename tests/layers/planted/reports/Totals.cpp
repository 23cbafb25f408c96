// Allowed: the reports read the tickets below them.
#include "pos/Orders.h"
