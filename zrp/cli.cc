#include "zrp/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "extract/shown_text.h"
#include "platform/process/command_line.h"
#include "zrp/commands.h"
#include "zrp/messages.h"

#ifndef ZRP_VERSION
#define ZRP_VERSION "unknown"
#endif

namespace unzrp::zrp {
namespace {

constexpr const char* EXIT_STATUSES = R"(Exit statuses:
  0  done: listed; checked and whole; every entry extracted; the pack written
  1  check: problems found; extract: some entries skipped (each named on stderr)
  2  not a pack, a failure, a refusal, or a usage error)";

constexpr const char* CREATE_NOTE =
    R"(Names are stored relative to DIR, with "\" between folders, in ISO 8859-1.
Folders are taken whole, in byte order of names; links are followed. A pack has no
folders: empty folders are not stored. PACK is written to a temporary file beside
it and takes its place only when complete.)";

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments) {
  CLI::App app(
      "Lists, checks, extracts and creates pack files: flat archives of at most 128 "
      "files behind a 9478-byte header.",
      "zrp");
  app.set_version_flag("--version", std::string("zrp ") + ZRP_VERSION);
  app.require_subcommand(1);

  ListOptions list;
  CLI::App* listCommand = app.add_subcommand("list", "One line per entry: index, size, name.");
  listCommand->add_flag("--json", list.json, "one JSON array of {index, name, size, offset}");
  listCommand->add_option("PACK", list.pack, "the pack")->required()->type_name("");

  CheckOptions check;
  CLI::App* checkCommand = app.add_subcommand("check",
                                              "Whether unzrp would extract every entry of PACK "
                                              "whole into an empty folder, and what stops it.");
  checkCommand->add_option("PACK", check.pack, "the pack")->required()->type_name("");

  ExtractOptions extract;
  CLI::App* extractCommand = app.add_subcommand(
      "extract", "Extract every entry of PACK, or only those stored under a NAME.");
  extractCommand->add_option("-C", extract.folder, "write into FOLDER (default: here)")
      ->option_text("FOLDER");
  extractCommand->add_flag("--mkdirs", extract.makeFolders,
                           "create the folders that names need, beneath FOLDER only");
  extractCommand->add_flag("-v", extract.verbose, "print each name as it is written");
  extractCommand->add_option("PACK", extract.pack, "the pack")->required()->type_name("");
  extractCommand->add_option("NAME", extract.names, "a name as stored (as zrp list shows it)")
      ->type_name("");

  CreateOptions create;
  CLI::App* createCommand = app.add_subcommand(
      "create", "Write PACK from files and folders, for unzrp to extract byte for byte.");
  createCommand->add_option("-C", create.folder, "take PATHs relative to DIR (default: here)")
      ->option_text("DIR");
  createCommand->add_option("PACK", create.pack, "the pack to write")->required()->type_name("");
  createCommand->add_option("PATH", create.paths, "a file or a folder")->required()->type_name("");
  for (CLI::App* command : {&app, listCommand, checkCommand, extractCommand}) {
    command->footer(EXIT_STATUSES);
  }
  createCommand->footer(std::string(CREATE_NOTE) + "\n\n" + EXIT_STATUSES);

  std::vector<const char*> argv(arguments.size());
  std::transform(arguments.begin(), arguments.end(), argv.begin(),
                 [](const std::string& argument) { return argument.c_str(); });
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    // help() shows the command that was asked for.
    WriteText(stdout, app.help());
    return EXIT_DONE;
  } catch (const CLI::CallForAllHelp&) {
    WriteText(stdout, app.help("", CLI::AppFormatMode::All));
    return EXIT_DONE;
  } catch (const CLI::CallForVersion&) {
    WriteText(stdout, std::string("zrp ") + ZRP_VERSION + "\n");
    return EXIT_DONE;
  } catch (const CLI::ParseError& error) {
    std::string hint = "zrp";
    for (const CLI::App* command : app.get_subcommands()) hint += " " + command->get_name();
    WriteText(stderr, "zrp: " + ShownText(error.what()) + "\nTry '" + hint +
                          " --help' for more information.\n");
    return EXIT_FAILED;
  }

  if (listCommand->parsed()) return List(list);
  if (checkCommand->parsed()) return Check(check);
  if (extractCommand->parsed()) return Extract(extract);
  return Create(create);
}

}  // namespace unzrp::zrp
