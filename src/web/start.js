// SPDX-License-Identifier: MIT
// Watches the calculator's start, apart from its module script: a page whose
// start failed says so in words (#start-failed, an alert) and hides the form
// that would do nothing. A classic script, so that it runs where module
// scripts or WebAssembly do not, and where the module fails to load.
(() => {
  // How long a start that neither ends nor fails may take before the page
  // says it failed; should it end later, the form comes back.
  const kStartLimitMs = 8000;
  const root = document.documentElement;
  const notice = document.getElementById("start-failed");
  const text = notice.textContent;

  const fail = () => {
    if (root.dataset.ready === "true" || !notice.hidden) return;
    root.dataset.startFailed = "true";
    // Shown empty first, then filled, so that screen readers announce it.
    notice.textContent = "";
    notice.hidden = false;
    setTimeout(() => (notice.textContent = text), 50);
  };
  const recover = () => {
    delete root.dataset.startFailed;
    notice.hidden = true;
  };

  if (typeof WebAssembly !== "object" || !("noModule" in HTMLScriptElement.prototype)) {
    fail();
    return;
  }
  // A module script that cannot be loaded or is blocked (its own file or one
  // it imports) fires "error" at its element.
  for (const script of document.querySelectorAll('script[type="module"]')) {
    script.addEventListener("error", fail);
  }
  // The module reports a start that failed (no module, a corrupt one).
  document.addEventListener("vesk-start-failed", fail);
  setTimeout(fail, kStartLimitMs);
  new MutationObserver(() => root.dataset.ready === "true" && recover())
    .observe(root, { attributes: true, attributeFilter: ["data-ready"] });
})();
