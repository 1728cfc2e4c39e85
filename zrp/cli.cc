/*
 * Declares zrp's commands and options to CLI11, turns the parsed arguments into one option struct,
 * and runs the matching command. RunCommandLine wraps Run, which builds the parser, answers `zrp
 * help` itself, and then goes through Parse, UsageError and the command's closure in that order.
 * CLI11 is deliberately set lenient, so that unknown words, repeated options and missing arguments
 * survive parsing and UsageError can tell them in zrp's words and in a chosen order. Every usage
 * mistake ends in UsageFailure and status 64; otherwise the command's own status is returned.
 */
#include "zrp/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

#include "pack/shown_text.h"
#include "platform/process/command_line.h"
#include "zrp/commands.h"
#include "zrp/messages.h"

#ifndef ZRP_VERSION
#define ZRP_VERSION "unknown"
#endif

namespace unzrp::zrp {
namespace {

// The numbers repeat the EXIT_ constants of zrp/commands.h as plain text, so a change to either
// has to be made in both.
constexpr const char* EXIT_STATUSES =
    R"(Exit statuses, the same in every command (with several packs, the highest):
  0   done: listed; checked and whole; extracted; no difference; written
  1   something was skipped, differs, or was not found: check's problems,
      extract's skipped entries, diff's differences, a NAME not in the pack
      (each named on stderr)
  2   no pack: not a pack, cut short or inconsistent; for create and update,
      inputs that make no pack (each refusal named)
  3   a system failure: a read or a write that failed, no space, no
      permission, no such file or folder
  64  a usage error)";

constexpr const char* PACK_NOTE =
    R"(PACK "-" is standard input, read in one pass. A NAME is a name as stored (as
zrp list shows it, "/" for "\") or a pattern: "*" (folders too), "?", "[...]".)";

// The 9478 in the last lines is the default of CreateOptions::offsetBase written out; nothing ties
// the two together.
constexpr const char* CREATE_NOTE =
    R"(Entries are stored in the order of the PATHs, a folder's files in byte order of
names, so the same inputs always give the same pack. Names are stored relative
to DIR, with "\" between folders, in ISO 8859-1, composed (NFC). Links are
followed. A pack has no folders: empty folders are not stored. PACK is written
to a temporary file beside it and takes its place only when complete; "-"
writes it to standard output. PACK found in a folder that is taken whole is
left out, with a note. Offsets are recorded from 9478, where the data lies,
unless --offset-base gives another base.)";

constexpr const char* UPDATE_NOTE =
    R"(Each input replaces every entry of its name where it stands ("/" and "\" alike),
or is appended at the end when the pack has none, which a note on stderr tells;
every other entry keeps its place and its bytes. The inputs are taken as
create takes them.)";

// Run appends " NAMEs are patterns as for extract." straight after this text, so it has to end in
// a full sentence with no line break.
constexpr const char* REMOVE_NOTE =
    R"(Every entry whose name is a NAME ("/" and "\" alike) is dropped; the others keep
their order and their bytes. A NAME that is in no entry stops the whole removal:
nothing is written.)";

// update and remove alike.
constexpr const char* REWRITE_NOTE =
    R"(PACK is written beside itself and takes its place once whole, the data of every
entry kept copied from it. Its header changes only where an entry changed: the
offsets chain from its own first offset, and unused slots keep their bytes.
Only a whole pack is rewritten, never repaired; the bytes after its last entry
are not kept, and a note says how many there were.)";

// Written by hand rather than built from the registered commands: a command added in Run has to be
// added here too, or the errors that quote this list leave it out.
constexpr std::string_view COMMAND_LIST =
    "(commands: list, check, extract, diff, create, update, remove)";

// Ties a CLI11 subcommand to what runs it. `app` is owned by the parent CLI::App, and `run` refers
// to an option struct in Run's frame, so neither may be used after Run returns.
struct Command {
  CLI::App* app;
  std::function<int()> run;
};

// Nothing inside the argument is escaped here; the usage messages built with it pass through
// ShownText in UsageFailure.
std::string Quote(std::string_view argument) {
  std::string text = "'";
  text += argument;
  text += '\'';
  return text;
}

// An option as the user most likely typed it: its short name where it has one.
std::string NameOf(const CLI::Option& option) {
  // "-T,--files-from" gives "-T", and "--json", which has no short name, gives "--json". The
  // option must have a short or a long name, as front() on an empty list is undefined; UsageError
  // passes only nonpositional ones.
  if (!option.get_snames().empty()) return "-" + option.get_snames().front();
  return "--" + option.get_lnames().front();
}

bool LooksLikeOption(const std::string& argument) {
  // A lone "-" is an argument, since it stands for standard input or output, hence the size test.
  return argument.size() > 1 && argument.front() == '-';
}

// What CLI11 left over: unknown options and arguments past the last positional. "--" ends the
// options, and is no argument itself.
std::vector<std::string> LeftOver(const CLI::App& app) {
  std::vector<std::string> left = app.remaining();
  left.erase(std::remove(left.begin(), left.end(), "--"), left.end());
  return left;
}

// A usage error when no command was parsed: what stands in the command's place.
std::string CommandlessError(const CLI::App& app, const CLI::Option& version) {
  const std::vector<std::string> left = LeftOver(app);
  // UsageError has already turned away a count above 1. `zrp --version` alone gives an empty
  // string, meaning no error, and that is how Run comes to print the version; `zrp --version x` is
  // refused for 'x'.
  if (version.count() == 1) {
    return left.empty() ? "" : "--version takes no other argument: " + Quote(left.front());
  }
  // Plain `zrp` ends here, `zrp -x` is told as an unknown option, and `zrp foo` as an unknown
  // command. Only the first word left over is named.
  if (left.empty()) return "a command is required " + std::string(COMMAND_LIST);
  if (LooksLikeOption(left.front())) return Quote(left.front()) + " is not an option of zrp";
  return Quote(left.front()) + " is not a command " + std::string(COMMAND_LIST);
}

// An option given that the others given leave no use for: -O writes no file, so nothing that
// says how files are written goes with it.
std::string ConflictOf(const CLI::App& command) {
  // A command without -O yields a null pointer and has no conflicts, so UsageError can call this
  // for any command.
  const CLI::Option* toStandardOutput = command.get_option_no_throw("-O");
  if (toStandardOutput == nullptr || toStandardOutput->count() == 0) return {};
  for (const char* other : {"-C", "--mkdirs", "-k", "-n", "-v"}) {
    // get_option throws when the name is not declared, so a command that offers -O must declare
    // all five of these. The first in this order is named: with `-O -v -k` the message is about
    // -k.
    if (command.get_option(other)->count() > 0) {
      return std::string("-O writes no file: it takes no ") + other;
    }
  }
  return {};
}

// -T and --null, for the commands that take PATHs.
void AddListOptions(CLI::App& command, std::string& list, bool& nullEnded) {
  // -T and --null are declared together because ListError, once it finds -T, looks up --null and
  // PATH with the get_option that throws.
  command
      .add_option(
          "-T,--files-from", list,
          "take more PATHs from FILE, one a line, after those given (\"-\": standard input)")
      ->option_text("FILE");
  command.add_flag("--null", nullEnded, "the PATHs in FILE end in a zero byte, not a line end");
}

// --exclude, which may be given again and again.
void AddExcludeOption(CLI::App& command, std::vector<std::string>& patterns, const char* what) {
  // The option fills a vector, so CLI11 would let one --exclude swallow the words after it: in
  // `zrp extract --exclude a p`, p would become a second pattern and PACK would be missing.
  // allow_extra_args(false) limits each --exclude to one value, and TakeAll both keeps the values
  // of repeated ones and exempts the option from UsageError's repetition check.
  command.add_option("--exclude", patterns, what)
      ->option_text("PATTERN")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// Where PATHs may come from a list, one of the two is needed; --null tells how the list is read.
std::string ListError(const CLI::App& command) {
  const CLI::Option* list = command.get_option_no_throw("-T");
  if (list == nullptr) return {};
  // `zrp create p --null a` is refused here even though a PATH is given, as there is no list for
  // --null to describe. `zrp create p` falls to the next test.
  if (list->count() == 0 && command.get_option("--null")->count() > 0) return "--null goes with -T";
  if (list->count() == 0 && command.get_option("PATH")->count() == 0) {
    return "PATH is required, or -T FILE";
  }
  return {};
}

// A usage error in what CLI11 parsed, in zrp's words; empty when there is none. Checked in the
// order a reader fixes them: the command, its options, then its arguments.
std::string UsageError(const CLI::App& app, const CLI::App* command, const CLI::Option& version) {
  // Counted apart from the other repeated options, because --version belongs to the app and the
  // search below covers only the command's own options.
  if (version.count() > 1) return "--version is given more than once";
  if (command == nullptr) return CommandlessError(app, version);
  if (version.count() == 1) {
    return "--version takes no other argument: " + Quote(command->get_name());
  }
  const std::vector<std::string> left = LeftOver(*command);
  // An unknown option is looked for before missing arguments, while a surplus plain word waits
  // until the end. So `zrp list -x` is told about '-x', not that PACK is required.
  const auto unknown = std::find_if(left.begin(), left.end(), LooksLikeOption);
  if (unknown != left.end()) {
    return Quote(*unknown) + " is not an option of zrp " + command->get_name();
  }
  const std::vector<const CLI::Option*> options = command->get_options();
  // Commands default to TakeLast, so `-C a -C b` parses without complaint and leaves a count of 2,
  // which is caught here. Positionals such as NAME may hold many values and are passed over, as
  // are the TakeAll options, --exclude and --name.
  const auto repeated = std::find_if(options.begin(), options.end(), [](const CLI::Option* o) {
    return o->nonpositional() && o->count() > 1 &&
           o->get_multi_option_policy() != CLI::MultiOptionPolicy::TakeAll;
  });
  if (repeated != options.end()) return NameOf(**repeated) + " is given more than once";
  if (std::string conflict = ConflictOf(*command); !conflict.empty()) return conflict;
  // Does the job of the RequiredError that Parse swallows. The options come in the order they were
  // declared, so `zrp remove` asks for PACK before NAME.
  const auto missing = std::find_if(options.begin(), options.end(), [](const CLI::Option* o) {
    return o->get_positional() && o->get_required() && o->count() == 0;
  });
  if (missing != options.end()) return (*missing)->get_name(true) + " is required";
  if (std::string error = ListError(*command); !error.empty()) return error;
  if (!left.empty()) return "unexpected argument " + Quote(left.front());
  return {};
}

const CLI::App* ParsedCommand(const CLI::App& app) {
  // Called without a filter, get_subcommands returns the subcommands that were parsed, not those
  // declared. require_subcommand(0, 1) allows at most one, so the front is the whole answer.
  const std::vector<CLI::App*> parsed = app.get_subcommands();
  return parsed.empty() ? nullptr : parsed.front();
}

// `command` may be null when none was recognised, and the hint then points at `zrp --help`; for
// list it reads `Try 'zrp list --help'`. The result is the status for the caller to return.
int UsageFailure(const std::string& error, const CLI::App* command) {
  const std::string hint = command == nullptr ? "zrp" : "zrp " + command->get_name();
  WriteText(stderr,
            "zrp: " + ShownText(error) + "\nTry '" + hint + " --help' for more information.\n");
  return EXIT_USAGE;
}

// zrp help [COMMAND]: the help that --help prints.
int Help(const CLI::App& app, const std::vector<Command>& commands,
         const std::vector<std::string>& arguments) {
  // Run has already seen "help" at index 1, so a size of 2 means that no COMMAND followed, and
  // arguments[2] may be read after this test.
  if (arguments.size() == 2) {
    return Print(app.help()) ? EXIT_DONE : EXIT_SYSTEM;
  }
  const auto command = std::find_if(commands.begin(), commands.end(), [&](const Command& c) {
    return c.app->get_name() == arguments[2];
  });
  if (command == commands.end()) {
    return UsageFailure(Quote(arguments[2]) + " is not a command " + std::string(COMMAND_LIST),
                        nullptr);
  }
  // Checked once the command is known, so that the hint can name it: `zrp help list x` points to
  // `zrp list --help`.
  if (arguments.size() > 3) {
    return UsageFailure("unexpected argument " + Quote(arguments[3]), command->app);
  }
  // Nothing has been parsed on this path, so the prefix is passed by hand to make the usage line
  // read `zrp list` rather than `list`.
  return Print(command->app->help("zrp")) ? EXIT_DONE : EXIT_SYSTEM;
}

// CLI11's own words, for the rare error zrp does not word itself.
std::string Lowered(std::string text) {
  // The test for empty is needed because front() on an empty string is undefined.
  if (!text.empty()) text.front() = static_cast<char>(std::tolower(text.front()));
  return text;
}

// The flag given a value, as in --json=yes; empty when there is none.
std::string FlagGivenAValue(const CLI::App* command, const std::vector<std::string>& arguments) {
  if (command == nullptr) return {};
  for (const std::string& argument : arguments) {
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) continue;
    std::string name = argument.substr(0, equals);
    // `--json=yes` is cut at the first "=" to "--json", whose maximum of expected values is 0,
    // which marks a flag. `--offset-base=x` also names an option, but one that takes a value, so
    // the search goes on.
    const CLI::Option* flag = command->get_option_no_throw(name);
    if (flag != nullptr && flag->get_expected_max() == 0) return name;
  }
  return {};
}

// Parses the arguments into `app`. The exit status when that is the end of the run: help was
// asked for, or CLI11 found a mistake that zrp words here; none when the run goes on.
std::optional<int> Parse(CLI::App& app, const std::vector<std::string>& arguments) {
  // The pointers borrow from `arguments`, which outlives the parse. Index 0 stays the program's
  // name, as CLI11 expects of argv.
  std::vector<const char*> argv(arguments.size());
  std::transform(arguments.begin(), arguments.end(), argv.begin(),
                 [](const std::string& argument) { return argument.c_str(); });
  try {
    // All the exceptions caught below derive from CLI::ParseError, so its handler has to stay last
    // or it would take the others' place. After the swallowed RequiredError control reaches the
    // end and returns nullopt, just as after a clean parse.
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    // help() shows the command that was asked for.
    return Print(app.help()) ? EXIT_DONE : EXIT_SYSTEM;
  } catch (const CLI::CallForAllHelp&) {
    return Print(app.help("", CLI::AppFormatMode::All)) ? EXIT_DONE : EXIT_SYSTEM;
  } catch (const CLI::RequiredError&) {
    // A missing argument: told by UsageError, after any mistake a reader would fix first.
  } catch (const CLI::ArgumentMismatch& error) {
    // Only an option that takes a value can lack one, and then it is the last argument.
    const CLI::App* command = ParsedCommand(app);
    // `zrp extract -C` looks up "-C" and answers "-C needs FOLDER", taking the word from the
    // option's option_text. If the last argument names no option, CLI11's own message is used.
    const CLI::Option* option =
        command == nullptr ? nullptr : command->get_option_no_throw(arguments.back());
    return UsageFailure(option == nullptr
                            ? Lowered(error.what())
                            : arguments.back() + " needs " + option->get_option_text(),
                        command);
  } catch (const CLI::ConversionError& error) {
    const CLI::App* command = ParsedCommand(app);
    // Conversion also fails for ordinary values, as in `--offset-base x`; no flag is found then,
    // and CLI11's wording is kept.
    const std::string flag = FlagGivenAValue(command, arguments);
    return UsageFailure(flag.empty() ? Lowered(error.what()) : flag + " takes no value", command);
  } catch (const CLI::ParseError& error) {
    return UsageFailure(Lowered(error.what()), ParsedCommand(app));
  }
  return std::nullopt;
}

// The option structs are locals that CLI11 fills by reference and the closures read by reference.
// They, `app` and `commands` must therefore live until the chosen command has run, which is why
// declaring, parsing and running share one function.
int Run(const std::vector<std::string>& arguments) {
  CLI::App app(
      "Lists, checks and extracts pack files, creates them and updates them: flat archives of at "
      "most 128 files behind a 9478-byte header.",
      "zrp");
  // The minimum of 0 keeps CLI11 from raising an error of its own when no command is given: `zrp
  // --version` has to pass, and plain `zrp` is told by CommandlessError.
  app.require_subcommand(0, 1);
  app.allow_extras();  // unknown words are told in zrp's words, below
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  bool versionAsked = false;
  CLI::Option* version = app.add_flag("--version", versionAsked, "print zrp's version");

  std::vector<Command> commands;
  const auto add = [&app, &commands](const char* name, const char* summary,
                                     std::function<int()> run) {
    CLI::App* command = app.add_subcommand(name, summary);
    command->group("Commands");
    command->allow_extras();
    // CLI11's default policy throws ArgumentMismatch on a repeated option, which Parse would take
    // for a missing value. This has to be set before the command's options are added, because each
    // one copies the defaults when it is created.
    command->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    commands.push_back({command, std::move(run)});
    return command;
  };

  ListOptions list;
  CLI::App* listCommand =
      add("list", "One line per entry: index, size, name.", [&list] { return List(list); });
  listCommand->add_flag("--json", list.json,
                        "one JSON array of {index, name, size, offset, stored_offset}");
  // As with --exclude, each --name takes exactly one value, so that in `zrp list --name a p` the p
  // is still the PACK.
  listCommand
      ->add_option("--name", list.names, R"(only the entries NAME selects, as extract's NAMEs do)")
      ->option_text("NAME")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // The empty type name keeps CLI11's type label, such as TEXT, out of the help beside PACK.
  listCommand->add_option("PACK", list.packs, "a pack; each in turn")->required()->type_name("");

  CheckOptions check;
  CLI::App* checkCommand =
      add("check",
          "Whether unzrp would extract every entry of PACK whole into an empty folder, and what "
          "stops it.",
          [&check] { return Check(check); });
  checkCommand->add_option("PACK", check.packs, "a pack; each in turn")->required()->type_name("");

  ExtractOptions extract;
  CLI::App* extractCommand =
      add("extract", "Extract every entry of PACK, or only those stored under a NAME.", [&extract] {
        // The choice is made when the closure runs, after parsing has set the flag; at this point
        // in Run it is still false.
        return extract.toStandardOutput ? ExtractToStandardOutput(extract) : Extract(extract);
      });
  extractCommand->add_option("-C", extract.folder, "write into FOLDER (default: here)")
      ->option_text("FOLDER");
  extractCommand->add_flag("--mkdirs", extract.makeFolders,
                           "create the folders that names need, beneath FOLDER only");
  extractCommand->add_flag("-k,--keep-old-files", extract.keepExisting,
                           "write over no file: one already there is kept, its entry skipped");
  extractCommand->add_flag("-n,--dry-run", extract.dryRun,
                           "print what would be done with each entry, and do nothing");
  extractCommand->add_flag("-v", extract.verbose, "print the path of each file written");
  extractCommand->add_flag("-O,--to-stdout", extract.toStandardOutput,
                           "write the entries' bytes to standard output, and no file");
  AddExcludeOption(*extractCommand, extract.excludes,
                   "leave out the entries PATTERN takes, or that lie in a folder it takes");
  // Positionals are filled in the order they are declared, so PACK must come before NAME: in `zrp
  // extract p a b`, p is the pack and a and b are the names.
  extractCommand->add_option("PACK", extract.pack, "the pack")->required()->type_name("");
  extractCommand
      ->add_option("NAME", extract.names, R"(a name as stored (as zrp list shows it; "/" for "\"))")
      ->type_name("");

  DiffOptions diff;
  CLI::App* diffCommand =
      add("diff", "Tell where the files in FOLDER differ from what extract would write there.",
          [&diff] { return Diff(diff); });
  diffCommand->add_option("-C", diff.folder, "compare with FOLDER (default: here)")
      ->option_text("FOLDER");
  diffCommand->add_option("PACK", diff.pack, "the pack")->required()->type_name("");
  diffCommand->add_option("NAME", diff.names, R"(a name as stored, or a pattern ("/" for ""))")
      ->type_name("");

  CreateOptions create;
  CLI::App* createCommand =
      add("create", "Write PACK from files and folders, for unzrp to extract byte for byte.",
          [&create] { return Create(create); });
  createCommand->add_option("-C", create.folder, "take PATHs relative to DIR (default: here)")
      ->option_text("DIR");
  // N is converted to a std::int32_t; text that is no number, or one beyond that range, raises the
  // ConversionError that Parse handles.
  createCommand
      ->add_option("--offset-base", create.offsetBase,
                   "record entry 0's data as starting at offset N (default: 9478, where it lies)")
      ->option_text("N");
  createCommand->add_option("PACK", create.pack, "the pack to write")->required()->type_name("");
  // Not marked required, because the PATHs may come from -T instead; ListError insists on one of
  // the two.
  createCommand->add_option("PATH", create.paths, "a file or a folder")->type_name("");
  AddListOptions(*createCommand, create.filesFrom, create.nullEnded);
  AddExcludeOption(*createCommand, create.excludes,
                   "leave out the files whose stored names PATTERN takes, or a folder of them");

  UpdateOptions update;
  CLI::App* updateCommand =
      add("update", "Replace entries of PACK by files of the same name, or append them.",
          [&update] { return Update(update); });
  updateCommand->add_option("-C", update.folder, "take PATHs relative to DIR (default: here)")
      ->option_text("DIR");
  updateCommand->add_option("PACK", update.pack, "the pack to update")->required()->type_name("");
  // Optional for CLI11 for the same reason as create's PATH.
  updateCommand->add_option("PATH", update.paths, "a file or a folder")->type_name("");
  AddListOptions(*updateCommand, update.filesFrom, update.nullEnded);
  updateCommand->add_flag("-v", update.verbose,
                          "tell each entry replaced, as each appended is told");

  RemoveOptions remove;
  CLI::App* removeCommand = add("remove", "Drop the entries of PACK stored under a NAME.",
                                [&remove] { return Remove(remove); });
  removeCommand->add_option("PACK", remove.pack, "the pack")->required()->type_name("");
  // Required, unlike extract's NAME, where giving none means every entry.
  removeCommand
      ->add_option("NAME", remove.names, R"(a name as stored (as zrp list shows it; "/" for "\"))")
      ->required()
      ->type_name("");

  app.footer(std::string("zrp COMMAND --help, or zrp help COMMAND, tells the rest.\n\n") +
             EXIT_STATUSES);
  // PACK_NOTE describes "-" as standard input, which fits the commands that read a pack; create's
  // own note gives "-" as standard output, and update and remove have notes of their own.
  for (CLI::App* command : {listCommand, checkCommand, extractCommand, diffCommand}) {
    command->footer(std::string(PACK_NOTE) + "\n\n" + EXIT_STATUSES);
  }
  createCommand->footer(std::string(CREATE_NOTE) + "\n\n" + EXIT_STATUSES);
  updateCommand->footer(std::string(UPDATE_NOTE) + "\n\n" + REWRITE_NOTE + "\n\n" + EXIT_STATUSES);
  removeCommand->footer(std::string(REMOVE_NOTE) + " NAMEs are patterns as for extract." + "\n\n" +
                        REWRITE_NOTE + "\n\n" + EXIT_STATUSES);

  // "help" is not a registered subcommand, so it has to be caught before CLI11 sees it, yet after
  // the commands and footers it prints are set up.
  if (arguments.size() > 1 && arguments[1] == "help") return Help(app, commands, arguments);

  // The test is whether a status is present, not whether it is nonzero: printed help returns
  // EXIT_DONE, which is 0, and must still end the run here.
  if (const std::optional<int> status = Parse(app, arguments)) return *status;
  const CLI::App* parsed = ParsedCommand(app);
  if (const std::string error = UsageError(app, parsed, *version); !error.empty()) {
    return UsageFailure(error, parsed);
  }
  // With no command and no usage error, the one case left is a single --version, as
  // CommandlessError has an error for the rest.
  if (parsed == nullptr) {
    return Print(std::string("zrp ") + ZRP_VERSION + "\n") ? EXIT_DONE : EXIT_SYSTEM;
  }
  // The search cannot come up empty, since every subcommand of `app` is made by `add`, which
  // records it in `commands`; the iterator is therefore used without a check.
  const auto command = std::find_if(commands.begin(), commands.end(),
                                    [parsed](const Command& c) { return c.app == parsed; });
  return command->run();
}

}  // namespace

// `arguments` must hold at least the program's name, because Parse may call back() on it. A
// std::exception that leaves Run, std::bad_alloc for one, becomes status 3.
int RunCommandLine(const std::vector<std::string>& arguments) {
  // Every failure a command foresees is told where it happens; anything else (no memory, a name
  // the system's text conversion refuses) still ends as a message and the failure status.
  try {
    return Run(arguments);
  } catch (const std::exception& failure) {
    WriteText(stderr, std::string("zrp: ") + failure.what() + "\n");
    return EXIT_SYSTEM;
  }
}

}  // namespace unzrp::zrp
