"use strict";
// Fixture page script: shows the version the shell reports.
window.__SHELL__.app.getVersion().then((version) => {
    document.getElementById("app-foot").textContent = `zavlin ${version}`;
});
