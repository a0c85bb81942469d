#pragma once

struct CliContext;

// import-vcard FILE|FOLDER
int cliImportVCard(CliContext& context);
// import-addressbook [FILE]
int cliImportAddressBook(CliContext& context);
