// The commands of velmor-cli, each in its own file, for the rows of command_table.cpp: each adds
// its options to its CLI11 subcommand and returns where their values go, and runs on them once the
// line has parsed. Their options stay their own, declared here only by name.
#pragma once

#include <memory>

#include "cli/command_table.h"

struct PortsOptions;
std::shared_ptr<PortsOptions> AddPortsOptions(CLI::App& command);
int RunPorts(const PortsOptions& options, const CliContext& context);

struct ReadOptions;
std::shared_ptr<ReadOptions> AddReadOptions(CLI::App& command);
int RunRead(const ReadOptions& options, const CliContext& context);

struct WriteOptions;
std::shared_ptr<WriteOptions> AddWriteOptions(CLI::App& command);
int RunWrite(const WriteOptions& options, const CliContext& context);

struct FindOptions;
std::shared_ptr<FindOptions> AddFindOptions(CLI::App& command);
int RunFind(const FindOptions& options, const CliContext& context);

// provision's line: its options (provision_command.h) and the files it may name.
struct ProvisionArguments;
std::shared_ptr<ProvisionArguments> AddProvisionOptions(CLI::App& command);
int RunProvisionArguments(const ProvisionArguments& arguments, const CliContext& context);

struct MonitorOptions;
std::shared_ptr<MonitorOptions> AddMonitorOptions(CLI::App& command);
int RunMonitor(const MonitorOptions& options, const CliContext& context);

struct SendOptions;
std::shared_ptr<SendOptions> AddSendOptions(CLI::App& command);
int RunSend(const SendOptions& options, const CliContext& context);

struct SurveyOptions;
std::shared_ptr<SurveyOptions> AddSurveyOptions(CLI::App& command);
int RunSurvey(const SurveyOptions& options, const CliContext& context);
