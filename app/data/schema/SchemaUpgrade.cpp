#include "data/schema/SchemaUpgrade.h"

#include "data/Connection.h"
#include "data/IndexDefinition.h"
#include "data/SchemaEntities.h"
#include "data/tables/AccountTransactionsTable.h"
#include "data/tables/DeliveryContactsTable.h"
#include "data/tables/ExpensesTable.h"
#include "data/tables/IncomingCallsTable.h"
#include "data/tables/InvoicesTable.h"
#include "data/tables/OnlineOrdersTable.h"
#include "data/tables/PairedDevicesTable.h"
#include "data/tables/TicketsTable.h"

// Each step brings what one schema version added. A table that a step creates already has every
// current column, which is why `test_tag` is added to `incoming_calls` only when that table was
// there before this upgrade began (a file of version 4). The caller runs all of this in the
// transaction that also writes the new version, so a failing step leaves the file untouched
// and the next open starts again from the stored version.
void upgradeSchema(Connection& connection, const SchemaEntities& schema, int from, int /*to*/)
{
    if (from < 2) {
        connection.createTable(schema.pairedDevices());
        connection.createIndex(schema.idxOutboxChange());
    }
    if (from < 3)
        connection.addColumn(schema.accountTransactions(), u"method_id");
    if (from < 4) {
        connection.addColumn(schema.tickets(), u"delivery_name");
        connection.addColumn(schema.tickets(), u"delivery_phone");
        connection.addColumn(schema.tickets(), u"delivery_address");
        connection.createTable(schema.incomingCalls());
        connection.createIndex(schema.idxIncomingCallsReceived());
    }
    if (from < 5) {
        connection.createTable(schema.deliveryContacts());
        connection.createIndex(schema.idxDeliveryContactsPhone());
        connection.addColumn(schema.tickets(), u"test_tag");
        if (from > 3)
            connection.addColumn(schema.incomingCalls(), u"test_tag");
        connection.addColumn(schema.onlineOrders(), u"test_tag");
    }
    if (from < 6) {
        connection.createTable(schema.invoices());
        connection.createIndex(schema.idxInvoicesIssued());
        connection.createTable(schema.expenses());
        connection.createIndex(schema.idxExpensesSpent());
    }
    if (from < 7) {
        // Every ticket load reads its discounts and its payments' allocations: without these two
        // indexes each load scanned both tables whole, which grow with every day of service.
        connection.createIndex(schema.idxTicketDiscountsTicket());
        connection.createIndex(schema.idxPaymentAllocationsPayment());
    }
    if (from < 8) {
        // Every report and the day close read the corrections of their range: without this index
        // each read scanned every line ever sold for the few that are corrections.
        connection.createIndex(schema.idxTicketItemsKindCreated());
    }
    if (from < 9) {
        // A day's summary (the dashboard, the sales report, the day close) reads the tickets
        // closed, the payments taken and the collections made in its range: without these each
        // day read every row of the year.
        connection.createIndex(schema.idxTicketsStatusClosed());
        connection.createIndex(schema.idxPaymentsCreated());
        connection.createIndex(schema.idxAccountTxnTypeCreated());
    }
    if (from < 10) {
        // The till's menu is read whole, in list order, on every opening of the order screen:
        // without this index each read sorted every product row it had read.
        connection.createIndex(schema.idxProductsMenuOrder());
    }
}
