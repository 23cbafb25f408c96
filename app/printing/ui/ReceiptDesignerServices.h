#pragma once

#include "printing/ui/TemplateBlockEditors.h"

class AppDatabase;
class PrintTemplateStore;
class ProviderContainer;

// What the receipt designer uses: the template store, the database for the branch the sample
// shows, and the picture chooser of the logo import (tests give their own files).
struct ReceiptDesignerServices
{
    PrintTemplateStore& templates;
    AppDatabase& database;
    PickImageFile pickImage;

    [[nodiscard]] static ReceiptDesignerServices from(ProviderContainer& container);
};
