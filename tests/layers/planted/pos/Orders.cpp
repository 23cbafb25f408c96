// Planted: the ticket logic reaching up into payments.
#include "payments/Tender.h"
