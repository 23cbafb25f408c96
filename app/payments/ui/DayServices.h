#pragma once

// What the day's page and its dialogs use: the work periods, the approval a day action asks for and
// the signed-in member it is booked for, the backup after a close, the Z report's print, and what
// decides whether the opening cash is asked for after a sign-in.
class ApprovalService;
class BackupService;
class DeviceSettingsNotifier;
class ProviderContainer;
class SettingsStore;
class StaffSessionNotifier;
class WorkPeriodRepository;
class ZReportPrinter;

struct DayServices
{
    WorkPeriodRepository& workPeriods;
    ApprovalService& approvals;
    StaffSessionNotifier& session;
    BackupService& backups;
    ZReportPrinter& zReports;
    DeviceSettingsNotifier& device;
    SettingsStore& settings;

    [[nodiscard]] static DayServices from(ProviderContainer& container);
};
