const { invoke } = window.__SKIFF__.core;

let greetInputEl;
let greetMsgEl;

async function greet() {
  try {
    greetMsgEl.textContent = await invoke("greet", { name: greetInputEl.value });
  } catch (error) {
    greetMsgEl.textContent = String(error);
  }
}

window.addEventListener("DOMContentLoaded", () => {
  greetInputEl = document.querySelector("#greet-input");
  greetMsgEl = document.querySelector("#greet-msg");
  const greetFormEl = document.querySelector("#greet-form");
  // A page without the form has nothing to wire.
  if (!greetInputEl || !greetMsgEl || !greetFormEl) {
    return;
  }
  greetFormEl.addEventListener("submit", (event) => {
    event.preventDefault();
    greet();
  });
});
