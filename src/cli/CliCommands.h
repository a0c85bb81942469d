#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

class DatabaseSession;

// What a command gets: the open database, its arguments and the two output streams.
struct CliContext {
    DatabaseSession& session;
    QStringList args;
    QTextStream& out;
    QTextStream& err;
};

// Wrong usage of a command; the tool prints the usage text and exits with 2.
struct CliUsageError {
    QString message;
};

struct CliCommand {
    QString name;
    QString synopsis;
    std::function<int(CliContext&)> run;
    // Backup and restore work on the files and must run also when the database does not open.
    bool opensDatabase = true;
};

const QList<CliCommand>& cliCommands();

class Table;

// Shared by the commands.
// Takes "--name VALUE" out of the arguments; empty when absent.
QString takeOption(QStringList& args, const QString& name, bool* present = nullptr);
void requireNoMoreArguments(const QStringList& args);
// The one argument left, a file name made absolute; what names it in the usage error.
QString takePath(QStringList& args, const QString& what);
// Opens the database (nothing for an empty name); the notices the opening leaves go to err,
// before any error it ends with.
void openSession(DatabaseSession& session, const QString& tableList, QTextStream& err);
// The database's open table; "Zuerst Datenbank öffnen!" when there is none.
Table& openTable(CliContext& context);
// Applies "--filter EXPR" when given; the table then shows only the records passing it.
void applyFilter(Table& table, QStringList& args);
// "1 Datensatz", "N Datensätze".
QString records(int count);
