"""End-to-end harness: an X desktop (Xvfb, openbox, trayer, a session bus), the stand-in site,
the program under test, and the means to drive and observe them."""
