#pragma once

struct CliContext;

// list-dbs
int cliListDatabases(CliContext& context);
// create-db NAME [--column CAPTION]...
int cliCreateDatabase(CliContext& context);
// delete-db TABLELIST
int cliDeleteDatabase(CliContext& context);
// transfer SOURCE-TABLELIST [--marked] [--map TARGETFIELD=SOURCEFIELD,...]
int cliTransfer(CliContext& context);
