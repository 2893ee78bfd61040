// The first-run setup: installs the shims and puts them on the user's PATH from the app, after a
// dialog that shows the exact lines for the exact file.

import { invoke } from "../page/bridge.js";
import { setupToastText } from "../page/helpers.js";
import { act, invokeOrToast, refresh } from "../common/data.js";
import { confirmDialog, infoDialog } from "../common/dialogs.js";
import { code, el } from "../common/dom.js";
import { toast } from "../common/feedback.js";
import { hideProgress } from "../common/progress.js";

export async function runSetup() {
  const preview = await invokeOrToast("setup_preview");
  if (preview === undefined) return;
  const confirmed = await confirmDialog({
    title: "Set up zavlin for your terminal",
    body: [
      el("p", {}, "This installs the shims into ", code(preview.bin_dir), " and adds these lines to ", code(preview.rc_file), ` (${preview.shell}):`),
      el("pre", { class: "block" }, preview.block),
      preview.will_install_runtime
        ? el("p", {}, el("strong", {}, "Node LTS will be downloaded"), " as well, so that ", code("node"), " has something to run. That takes a minute.")
        : null,
      el(
        "p",
        {},
        "Terminals already open keep their current setup until you open a new one. Undo any time with ",
        code("zavlin uninstall-shell"),
        " — nothing else on your machine is touched.",
      ),
    ],
    confirmLabel: "Set up",
  });
  if (!confirmed) return;

  let result;
  try {
    result = await act("Setting up", () => invoke("setup_now", { writeRc: true }));
  } finally {
    hideProgress();
  }
  await refresh();
  toast(setupToastText(result));
  if (result.needs_new_terminal) {
    await infoDialog({
      title: "Set up",
      closeLabel: "Done",
      body: [el("p", {}, "Open a new terminal window and ", code("zv"), " will be there."), el("p", {}, "Check it with ", code("zv doctor"), ".")],
    });
  }
}
