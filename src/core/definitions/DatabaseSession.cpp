/*
 * Holds the tables of one table list. open() frees any earlier tables, reads the list file from
 * the data folder, makes one Table object per line (creating missing table files from their
 * profiles) and opens the first. openTable() then switches the active table and reloads its
 * presets, choices and profile lines. The session owns the Table objects and deletes them in
 * freeTables(), which the destructor also calls.
 */
#include "core/definitions/DatabaseSession.h"

#include "core/definitions/Descriptors.h"
#include "core/definitions/TableCreation.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextFile.h"

#include <utility>

DatabaseSession::DatabaseSession(const Folders& folders) : m_folders(folders) {}

// Hands back the gathered notices and leaves the list empty, so each notice is given out once.
QStringList DatabaseSession::takeNotices() {
    return std::exchange(m_notices, {});
}

DatabaseSession::~DatabaseSession() {
    freeTables();
}

bool DatabaseSession::hasOpenTable() const {
    return m_active && m_active->isOpen();
}

void DatabaseSession::open(const QString& tableListName) {
    // An empty name returns before anything is freed, so the tables already open stay as they are.
    if (tableListName.isEmpty())
        return;
    FileNames::requirePlainFileName(tableListName, QStringLiteral("Buttons.ini"));
    freeTables();
    loadTableList(tableListName);
    prepareTables();
    openTable(1);
    // Set last, so the name is recorded only when every step before it returned.
    m_currentTableList = tableListName;
}

void DatabaseSession::freeTables() {
    // Cleared first, so the active pointer never refers to a deleted table.
    m_active = nullptr;
    for (Table* table : m_tables) {
        table->close();
        delete table;
    }
    m_tables.clear();
}

void DatabaseSession::loadTableList(const QString& tableListName) {
    m_tableListFile = m_folders.dataDir + tableListName;
    m_tableLines = TextFile::readLines(m_tableListFile);
}

void DatabaseSession::prepareTables() {
    // Objects are appended in line order, so m_tables[n - 1] belongs to table line n, which
    // openTable and table() rely on.
    for (int n = 1; n <= TableList::tableCount(m_tableLines); ++n) {
        const QString name = TableList::tableName(m_tableLines, n, m_tableListFile);
        if (!FileNames::exists(DescriptorPaths::tableFile(m_folders.dataDir, name)))
            CreateTableFromProfile(m_folders.dataDir, name, m_notices);
        auto* table = new Table;
        table->setObjectName(QStringLiteral("Table%1").arg(n));
        m_tables.append(table);
    }
}

bool DatabaseSession::openTable(int n) {
    // n is checked against both the lines and the objects, because loadTableList can replace the
    // lines without rebuilding the objects; with 3 lines and 2 objects, n = 3 is refused.
    if (n < 1 || n > TableList::tableCount(m_tableLines) || n > m_tables.size())
        return false;
    m_active = m_tables[n - 1];
    const QString name = TableList::tableName(m_tableLines, n, m_tableListFile);
    const QString& dataDir = m_folders.dataDir;
    m_currentTableFile = DescriptorPaths::tableFile(dataDir, name);
    m_filterLines.clear();
    m_profileLines.clear();
    m_choiceLines.clear();
    m_filterLines = TextFile::readLines(DescriptorPaths::presetsFile(dataDir, name));
    m_choiceLines = TextFile::readLines(DescriptorPaths::choicesFile(dataDir, name));
    m_profileLines = TextFile::readLines(DescriptorPaths::profileFile(dataDir, name));
    m_active->setTableName(m_currentTableFile);
    m_active->setIndexName(QString());
    m_active->setFiltered(false);
    m_active->open();
    m_active->last();
    // m_active stays set even when opening fails, so callers tell the two cases apart with
    // hasOpenTable.
    return m_active->isOpen();
}
