#pragma once

#include <QString>

#include <optional>

// Files of the data folder set aside, never removed, each under a name that SQLite pairs with no store. The
// renames are written down before the first of them (in "<store>.setting-aside" beside the store), so that a
// start stopped between two of them is finished by the next start, under the same stamp.
namespace SetAside {

// Finishes what a start stopped half-way through setting files aside began. Returns what the console says
// (empty when there was nothing to finish); nullopt, with the error, when a rename fails.
std::optional<QString> resume(const QString& storePath, QString* error);
// The store with all that goes with it, under one free stamp: "<store>.old-<yyyyMMdd-HHmmss>" with its
// journal, log and index beside it, and the folder of its pictures as "files.old-<stamp>". The store goes
// first. Returns where the store (or what was found of it) is kept.
std::optional<QString> together(const QString& storePath, QString* error);
// A journal or log beside the store that is not the store's own, alone: "<file>.foreign-<stamp>" (a log with
// its index). Returns what it is kept as.
std::optional<QString> alone(const QString& storePath, const QString& file, QString* error);

} // namespace SetAside
