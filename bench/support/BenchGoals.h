#pragma once

// The goal of every benchmark row, in one place: the benchmarks print them with their results
// and bench/run-all tabulates those lines. A ratio is the figure over the baseline measured in
// the same run: a share of it for rates (at least), a multiple of it for times (at most).
#include "BenchResult.h"

namespace benchGoals {

using G = BenchGoal;

// --- The data layer ---
inline constexpr G dataAwaitedSingle{"data_bench", "1 row a transaction awaited from the UI thread vs raw",
                                     G::atLeast, 0.80, true};
inline constexpr G dataTypedSingle{"data_bench", "1 row a transaction on the worker vs raw", G::none, 0,
                                   true};
inline constexpr G dataAwaitedBatch{"data_bench", "1000 rows a transaction awaited vs raw", G::none, 0, true};
// The floor of the awaited form: the raw commit handed to a bare thread and awaited the same way.
inline constexpr G dataBareHopSingle{
    "data_bench", "floor: raw 1 row a transaction handed to a bare thread vs raw", G::none, 0, true};
inline constexpr G schemaUpgrade{"schema_upgrade_bench", "open with upgrade vs open once current", G::none, 0,
                                 false};

// --- Replication ---
inline constexpr G writePathSingle{"write_path_bench", "replicated writes, 1 a transaction vs raw",
                                   G::atLeast, 0.90, true};
inline constexpr G writePathBatch{"write_path_bench", "replicated writes, 200 a transaction vs raw",
                                  G::atLeast, 0.90, true};
// Each row's floor: the same raw transactions handed to a bare thread and awaited from the UI thread.
inline constexpr G writePathSingleFloor{
    "write_path_bench", "floor: raw 1 a transaction handed to a bare thread vs raw", G::none, 0, true};
inline constexpr G writePathBatchFloor{
    "write_path_bench", "floor: raw 200 a transaction handed to a bare thread vs raw", G::none, 0, true};
inline constexpr G writePathApplier{"write_path_bench", "applier vs raw INSERT OR REPLACE", G::none, 0, true};
inline constexpr G hubPushLean{"hub_push_bench", "POST /sync/push, lean client vs applier", G::atLeast, 0.70,
                               true};
// The client a device pushes with.
inline constexpr G hubPushClient{"hub_push_bench", "POST /sync/push, the device's HubClient vs applier",
                                 G::atLeast, 0.70, true};
// What no push over HTTP can go below: the applier alone, the hub's reading of the body, and one
// bare HTTP exchange of the same sizes on loopback, each timed in the same round.
inline constexpr G hubPushFloor{"hub_push_bench",
                                "floor: applier + reading the body + a bare loopback exchange vs applier",
                                G::none, 0, true};
// The same push through QNetworkAccessManager alone, for comparison.
inline constexpr G hubPushLibrary{"hub_push_bench", "POST /sync/push, QNetworkAccessManager vs applier",
                                  G::none, 0, true};
inline constexpr G hubPull{"hub_pull_bench", "GET /sync/pull page, lean client vs no HTTP", G::atMost, 2.0,
                           false};
inline constexpr G firstSync{"first_sync_bench", "first sync of 100 000 changes vs applier alone", G::atLeast,
                             0.70, true};
inline constexpr G deviceLatency{"device_latency_bench", "device to device p99 vs the chain done bare",
                                 G::atMost, 3.0, false};
inline constexpr G cloudRealtime{"cloud_realtime_bench", "cloud change to main register p99 vs round trip",
                                 G::atMost, 3.0, false};
inline constexpr G hubFuzzCrashes{"hub_fuzz_bench", "hub crashes + answers outside the specified ones",
                                  G::atMost, 0.0, false};

// --- Features ---
inline constexpr G pinHash{"pin_hash_bench", "PIN check vs PBKDF2 alone", G::atMost, 1.2, false};
inline constexpr G productsScreen{"products_screen_bench", "products page painted vs raw read", G::atMost,
                                  2.0, false};
inline constexpr G printQueue{"print_queue_bench", "print queue and worker vs pre-rendered bytes", G::atLeast,
                              0.50, true};
inline constexpr G designerPreview{
    "designer_preview_bench", "preview per keystroke vs layout and encoding alone", G::atMost, 1.5, false};
inline constexpr G designerPainted{"designer_preview_bench",
                                   "preview with the paper painted vs layout and encoding alone", G::none, 0,
                                   false};
inline constexpr G kitchenSend{"kitchen_send_bench", "kitchen send vs rendering and sending alone", G::atMost,
                               2.0, false};
inline constexpr G ticketDinner{"ticket_service_bench", "dinner service through the ticket service vs raw",
                                G::atLeast, 0.60, true};
inline constexpr G ticketSnapshot{"ticket_service_bench", "ticket snapshot of 200 lines vs raw reads",
                                  G::atMost, 2.0, false};
inline constexpr G orderScreenOpen{"order_screen_bench", "order screen opened and painted vs raw reads",
                                   G::atMost, 2.0, false};
inline constexpr G orderScreenTap{"order_screen_bench", "product tap to its line painted vs addCartItem",
                                  G::atMost, 1.5, false};
inline constexpr G orderScreenCategory{"order_screen_bench", "category switch painted vs raw category read",
                                       G::atMost, 2.0, false};
inline constexpr G orderScreenSearch{"order_screen_bench", "search keystroke painted vs raw search",
                                     G::atMost, 2.0, false};
// The same on products the screen has not shown before (a category chip and a search each round
// that no earlier round showed): what a first visit costs, where nothing is laid out yet.
inline constexpr G orderScreenCategoryFirst{"order_screen_bench",
                                            "category switch, first visit, painted vs raw category read",
                                            G::atMost, 2.0, false};
inline constexpr G orderScreenSearchFirst{
    "order_screen_bench", "search keystroke, first visit, painted vs raw search", G::atMost, 2.0, false};
// Each order screen row's floor: its baseline plus the bare paint of the same visible cards and texts
// (and, for the tap, the raw re-read of the ticket's lines), against the same baseline.
inline constexpr G orderScreenOpenFloor{"order_screen_bench", "floor: raw reads + bare paint vs raw reads",
                                        G::none, 0, false};
inline constexpr G orderScreenTapFloor{"order_screen_bench",
                                       "floor: addCartItem + raw lines read + bare paint vs addCartItem",
                                       G::none, 0, false};
inline constexpr G orderScreenCategoryFloor{
    "order_screen_bench", "floor: raw category read + bare paint vs raw category read", G::none, 0, false};
inline constexpr G orderScreenSearchFloor{"order_screen_bench",
                                          "floor: raw search + bare paint vs raw search", G::none, 0, false};
inline constexpr G floorOpen{"floor_screen_bench", "floor opened and painted vs raw read", G::atMost, 2.0,
                             false};
inline constexpr G floorTick{"floor_screen_bench", "minute tick redrawn vs raw read", G::none, 0, false};
inline constexpr G floorLine{"floor_screen_bench", "floor redrawn after a new line vs live query re-run",
                             G::atMost, 1.5, false};
inline constexpr G floorLineFull{"floor_screen_bench", "the same with the whole window painted vs re-run",
                                 G::none, 0, false};
// What no opening of the floor can go below, measured beside it.
inline constexpr G floorEmptyLiveQuery{"floor_screen_bench",
                                       "floor: an empty live query answered vs raw read", G::none, 0, false};
inline constexpr G floorBarePaint{"floor_screen_bench", "floor: a bare page painted once vs raw read",
                                  G::none, 0, false};
inline constexpr G ticketHistoryPage{
    "ticket_history_bench", "history of 20 000 tickets, first page vs raw query", G::atMost, 2.0, false};
inline constexpr G ticketHistoryEmptyLiveQuery{
    "ticket_history_bench", "history floor: an empty live query answered vs raw query", G::none, 0, false};
inline constexpr G ticketHistoryBarePaint{
    "ticket_history_bench", "history floor: a bare panel painted once vs raw query", G::none, 0, false};
inline constexpr G ticketHistoryPicturePaint{
    "ticket_history_bench", "history floor: the page's pixels painted once from a picture vs raw query",
    G::none, 0, false};
inline constexpr G salesSummary{"sales_summary_bench", "sales summary vs SQL aggregate", G::atMost, 2.0,
                                false};
inline constexpr G reportPdf{"report_export_bench", "PDF export of a year vs direct QPdfWriter", G::atMost,
                             1.5, false};
inline constexpr G reportXlsx{"report_export_bench", "Excel export of a year vs direct libxlsxwriter",
                              G::atMost, 1.5, false};
inline constexpr G dayPageOpen{"day_page_bench", "day page painted vs figures alone", G::atMost, 1.5, false};
inline constexpr G dayPagePayment{"day_page_bench", "another device's payment shown vs figures alone",
                                  G::atMost, 1.5, false};

inline constexpr G customersList{"customer_screens_bench",
                                 "customers list opened and painted vs balances aggregate", G::atMost, 2.0,
                                 false};
inline constexpr G customerAccount{
    "customer_screens_bench", "account page of 5 000 movements painted vs raw query", G::atMost, 2.0, false};
inline constexpr G customerAccountFloor{
    "customer_screens_bench", "floor: raw query + account page drawn vs raw query", G::none, 0, false};
inline constexpr G checkoutPayment{
    "checkout_bench", "keypad confirm to the closed ticket painted vs recordPayment", G::atMost, 1.5, false};
inline constexpr G checkoutFloor{
    "checkout_bench", "floor: recordPayment + completion repainted vs recordPayment", G::none, 0, false};
inline constexpr G checkoutContentFloor{"checkout_bench",
                                        "floor: recordPayment + checkout content repainted vs recordPayment",
                                        G::none, 0, false};
inline constexpr G dashboardOpen{"dashboard_bench", "dashboard opened and painted vs the sales summary alone",
                                 G::atMost, 1.5, false};
inline constexpr G dashboardFloor{"dashboard_bench", "floor: two days' summaries + page repainted vs summary",
                                  G::none, 0, false};

inline constexpr G callerRing{"caller_ring_bench",
                              "ring to card on a paired terminal p99 vs the chain done bare", G::atMost, 3.0,
                              false};
inline constexpr G onlineOrder{"online_order_bench", "cloud order to its card p99 vs the chain done bare",
                               G::atMost, 3.0, false};

// --- The shell ---
inline constexpr G startupLogin{"startup_bench", "process start to painted login vs bare Qt window",
                                G::atMost, 1.5, false};
inline constexpr G startupFirst{"startup_bench", "first start with seeding vs bare Qt window", G::atMost, 2.0,
                                false};
inline constexpr G routeChange{"route_bench", "route change to a painted page vs empty page", G::none, 0,
                               false};
inline constexpr G backup{"backup_bench", "backup vs cp", G::none, 0, false};
inline constexpr G dinnerService{"dinner_service_bench", "dinner service on the branch vs services alone",
                                 G::atMost, 1.5, false};

} // namespace benchGoals
