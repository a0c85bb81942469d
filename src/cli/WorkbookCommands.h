#pragma once

struct CliContext;

// export-xlsx OUT [--fields F1,...] [--filter EXPR]
int cliExportXlsx(CliContext& context);
