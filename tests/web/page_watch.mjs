// SPDX-License-Identifier: MIT
// What a page shows of its start and its form, read the same way in every
// engine: functions to run in the page with the engine's evaluate().

// Whether the page's scripts have run (start.js, and vesk.js up to its
// module's download): both are deferred, and DOMContentLoaded comes after them.
// (A page watched from its start notes that event itself: a test's fake
// clock leaves performance without its entries.)
export const scriptsRun = () => window.veskSeen?.contentLoaded === true ||
  (performance.getEntriesByType?.("navigation")[0]?.domContentLoadedEventStart ?? 0) > 0;

// Watches the page from now on, into window.veskSeen: each text the live
// region says, each time the failure notice is shown, and where the focus is
// when the page becomes ready and a frame later.
export const watchStart = () => {
  const seen = (window.veskSeen = { heard: [], notices: 0, focusAtReady: [], contentLoaded: false });
  document.addEventListener("DOMContentLoaded", () => (seen.contentLoaded = true));
  const focused = () => {
    const element = document.activeElement;
    return element?.id || element?.closest?.("label")?.id || element?.tagName || "none";
  };
  new MutationObserver((records) => {
    for (const record of records) {
      if (record.target.id === "announcement") seen.heard.push(record.target.textContent);
      if (record.target.id === "start-failed" && !record.target.hidden) seen.notices += 1;
      const root = document.documentElement;
      if (record.target === root && record.attributeName === "data-ready" && root.dataset.ready === "true") {
        seen.focusAtReady.push(focused());
        requestAnimationFrame(() => setTimeout(() => seen.focusAtReady.push(focused())));
      }
    }
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ["hidden", "data-ready"] });
};

// The page's form and start as the user meets them, drawn by its style
// sheet (the page's elements can be looked at before the sheet has come).
// With `until`, null unless the state holds those values (to wait for).
export const shownState = (until) => {
  const element = document.activeElement;
  const styled = [...document.querySelectorAll('link[rel="stylesheet"]')].some((link) => link.sheet?.cssRules.length);
  const shown = (selector) => {
    const found = document.querySelector(selector);
    const style = found && getComputedStyle(found);
    return Boolean(styled && found && !found.hidden && style.display !== "none" && style.visibility === "visible" &&
                   found.getClientRects().length > 0 && getComputedStyle(document.querySelector("main")).display !== "none");
  };
  const state = {
    ready: document.documentElement.dataset.ready === "true",
    checked: [...document.querySelectorAll('input[name="function"]')].filter((o) => o.checked).map((o) => o.value),
    enabled: [...document.querySelectorAll(".field")].map((field) => !field.disabled),
    values: [...document.querySelectorAll(".field")].map((field) => field.value),
    result: document.getElementById("label5").textContent,
    focused: element?.id || element?.closest?.("label")?.id || element?.tagName || "none",
    loading: shown("#loading"),
    notice: !document.getElementById("start-failed").hidden,
  };
  const holds = ([key, value]) => JSON.stringify(state[key]) === JSON.stringify(value);
  return !until || Object.entries(until).every(holds) ? state : null;
};
