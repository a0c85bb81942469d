#pragma once

struct CliContext;

// backup DIR [--subfolder NAME]
int cliBackup(CliContext& context);
// restore DIR
int cliRestore(CliContext& context);
