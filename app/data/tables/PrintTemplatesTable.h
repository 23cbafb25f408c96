/*
 * Declares the replicated "print_templates" table, storing the template body as text beside its
 * kind.
 */
#pragma once
#include "data/TableDeclaration.h"

/* Neither entry has a default. kind is not the key, so the list itself permits several templates
   of one kind. */
#define BREVANO_PRINT_TEMPLATES_COLUMNS(X)                                                                   \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(kind, "kind", Text, NotNull, NoDefault)                                                                \
    X(body, "body", Text, NotNull, NoDefault)

BREVANO_TABLE(PrintTemplatesTable,
              PrintTemplate,
              PrintTemplatesCompanion,
              "print_templates",
              "id",
              Replicated,
              BREVANO_PRINT_TEMPLATES_COLUMNS)
