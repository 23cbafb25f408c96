/*
 * Uses the receipt designer's model as its page would, on top of a template store with a real
 * database. Edits live in the model until save() writes them, so the tests look both at the model
 * and at what the store loads afterwards. There is nothing to edit before reload(), which is why
 * each test calls it before its first edit. Whether saving is possible depends on a comparison
 * with the saved template, not on whether something was typed.
 */
#include "printing/ReceiptDesignerModel.h"

#include "PrintingDbFixture.h"
#include "QStringPrinter.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintTemplateStore.h"

class ReceiptDesignerModelTest : public PrintingDbFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the store needs the database and the write context
        // it creates.
        PrintingDbFixture::SetUp();
        m_store = std::make_unique<PrintTemplateStore>(*m_database, *m_writer);
        m_model = std::make_unique<ReceiptDesignerModel>(*m_store);
    }
    // Makes a prompt with a fixed answer that counts its calls, so a test can tell a question that
    // was refused from one that was not asked. The counter must outlive the prompt.
    static ReceiptDesignerModel::ConfirmDiscard answer(bool discard, int* asked)
    {
        return [discard, asked]() -> QCoro::Task<bool> {
            ++*asked;
            co_return discard;
        };
    }

    // The model refers to the store, so the store is declared first and destroyed last.
    std::unique_ptr<PrintTemplateStore> m_store;
    std::unique_ptr<ReceiptDesignerModel> m_model;
};

TEST_F(ReceiptDesignerModelTest, EditsAreSavedAsTheKindsTemplate)
{
    EXPECT_EQ(m_model->kind(), PrintJobKind::bill);
    EXPECT_FALSE(m_model->edited().has_value());
    EXPECT_FALSE(m_model->canSave());
    awaitTask(m_model->reload());
    EXPECT_FALSE(m_model->hasUnsavedChanges());

    m_model->setHeaderText(QStringLiteral("Hoş geldiniz\nWi-Fi: misafir"));
    // Header text and switches are changed through different calls, and both must end up in the
    // same stored template.
    ReceiptTemplateSettings edited = *m_model->edited();
    edited.showTaxes = false;
    m_model->setEdited(edited);
    EXPECT_TRUE(m_model->canSave());
    awaitTask(m_model->save());
    EXPECT_FALSE(m_model->hasUnsavedChanges());
    EXPECT_FALSE(m_model->isSaving());

    const ReceiptTemplateSettings stored = awaitTask(m_store->loadTemplateSettings(PrintJobKind::bill));
    EXPECT_EQ(stored.headerLines, (QStringList{"Hoş geldiniz", "Wi-Fi: misafir"}));
    EXPECT_FALSE(stored.showTaxes);
    // A fresh page shows the saved design.
    ReceiptDesignerModel reopened(*m_store);
    awaitTask(reopened.reload());
    EXPECT_EQ(reopened.headerText(), "Hoş geldiniz\nWi-Fi: misafir");
}

TEST_F(ReceiptDesignerModelTest, SwitchingWithUnsavedEditsAsksFirst)
{
    awaitTask(m_model->reload());
    int asked = 0;
    // Choosing the kind that is already open is no switch: the answer is false and the user is not
    // asked.
    EXPECT_FALSE(awaitTask(m_model->switchDocument(PrintJobKind::bill, answer(true, &asked))));
    EXPECT_EQ(asked, 0);

    m_model->setFooterText(QStringLiteral("Afiyet olsun"));
    // Refusing leaves both the kind and the typed footer as they were.
    EXPECT_FALSE(awaitTask(m_model->switchDocument(PrintJobKind::kitchen, answer(false, &asked))));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_model->kind(), PrintJobKind::bill);
    EXPECT_EQ(m_model->footerText(), "Afiyet olsun");

    // Agreeing throws the footer away. It is not saved on the way out, so the store still gives
    // the defaults for the bill below.
    EXPECT_TRUE(awaitTask(m_model->switchDocument(PrintJobKind::kitchen, answer(true, &asked))));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(m_model->kind(), PrintJobKind::kitchen);
    EXPECT_EQ(m_model->footerText(), QString());
    EXPECT_EQ(*m_model->edited(), defaultTemplateSettings(PrintJobKind::kitchen));
    EXPECT_EQ(awaitTask(m_store->loadTemplateSettings(PrintJobKind::bill)),
              defaultTemplateSettings(PrintJobKind::bill));
}

TEST_F(ReceiptDesignerModelTest, BlankLinesAreNoChangeAndResetOffersTheDefaults)
{
    awaitTask(m_model->reload());
    // Lines of nothing but spaces are dropped, which leaves the header equal to the saved empty
    // one.
    m_model->setHeaderText(QStringLiteral("   \n\n  "));
    EXPECT_FALSE(m_model->canSave());
    m_model->setHeaderText(QStringLiteral("  Tel: 0212 000 00 00  \n"));
    // The typed text is trimmed and its empty last line removed when it is turned into settings.
    EXPECT_EQ(m_model->currentSettings()->headerLines, QStringList{QStringLiteral("Tel: 0212 000 00 00")});
    EXPECT_TRUE(m_model->canSave());

    // Back to the defaults, which the saved template already is.
    m_model->resetToDefaults();
    EXPECT_EQ(m_model->headerText(), QString());
    EXPECT_FALSE(m_model->canSave());

    // A template that differs from the defaults is saved first. Resetting then changes the model
    // alone, so there is something to save again, and the store keeps the bold items until that
    // happens.
    ReceiptTemplateSettings edited = *m_model->edited();
    edited.itemBold = true;
    m_model->setEdited(edited);
    awaitTask(m_model->save());
    m_model->resetToDefaults();
    EXPECT_TRUE(m_model->canSave());
    EXPECT_EQ(*m_model->edited(), defaultTemplateSettings(PrintJobKind::bill));
}
